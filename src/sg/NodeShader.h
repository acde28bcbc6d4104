#pragma once

#include "render/Ref.h"

#include <string>

namespace SG {

// The counted shader handle a node holds: set (the previous one given back
// to the registry), given back, and looked up by a script key, where an
// unknown name throws std::runtime_error with the message and the name.
void setNodeShader(Ref& slot, const Ref& handle);
void giveBackNodeShader(Ref& slot);
Ref requireShader(const std::string& name, const char* message);

} // namespace SG
