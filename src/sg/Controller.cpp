#include "sg/Controller.h"

namespace SG {

Controller::~Controller() = default;

} // namespace SG
