#pragma once

#include "render/Ref.h"

#include <string>

namespace SG {

// The shader a node's script key names; an unknown name throws
// std::runtime_error with the message followed by the name.
Ref requireShader(const std::string& name, const char* message);

} // namespace SG
