#pragma once

#include "render/Ref.h"

#include <string>

// The mesh loaders' shader lookup: the registry's shader of this name, or a
// new empty one made and registered under it; `made`, when given, tells which.
Ref findOrAddShader(const std::string& name, bool* made = nullptr);
