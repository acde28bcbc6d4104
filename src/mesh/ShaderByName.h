#pragma once

#include "render/Ref.h"

#include <string>

// The mesh loaders' shader lookup: the registry's shader of this name, or a
// new empty one made and registered under it.
Ref findOrAddShader(const std::string& name);
