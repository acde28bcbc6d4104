#pragma once

#include <string>

// The octree segment's meshes: a wide rolling terrain of 32,768 triangles,
// coloured by height, which the octree cuts into leaves, and a small tile
// block for the array; each on its own shader.
constexpr const char* TERRAIN_FILE = "data/obj/terrain.msh";
constexpr const char* TERRAIN_SHADER = "nodes.terrain";
constexpr int TERRAIN_CELLS = 128;
constexpr float TERRAIN_SIZE = 60.0f;
constexpr const char* TILE_FILE = "data/obj/tile.msh";
constexpr const char* TILE_SHADER = "nodes.tile";

bool writeNodeMeshes(const std::string& showDir);
