#pragma once

#include <string>

// The shadow segment's meshes: a wide closed floor slab, its top face at
// y = 0, finely divided for the fixed-function light, and a unit block round
// the origin; each on its own shader.
constexpr const char* SLAB_FILE = "data/obj/slab.msh";
constexpr const char* SLAB_SHADER = "shadows.slab";
constexpr const char* BLOCK_FILE = "data/obj/block.msh";
constexpr const char* BLOCK_SHADER = "shadows.block";

bool writeShadowMeshes(const std::string& showDir);
