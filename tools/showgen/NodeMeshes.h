#pragma once

#include <string>

// The octree segment's meshes: a wide rolling terrain of 32,768 triangles,
// coloured by height, which the octree cuts into leaves, a small tile block
// for the array and the thin slab that is the mirror's surface; each on its
// own shader.
constexpr const char* TERRAIN_FILE = "data/obj/terrain.msh";
constexpr const char* TERRAIN_SHADER = "nodes.terrain";
constexpr int TERRAIN_CELLS = 128;
constexpr float TERRAIN_SIZE = 60.0f;
constexpr const char* TILE_FILE = "data/obj/tile.msh";
constexpr const char* TILE_SHADER = "nodes.tile";
constexpr const char* MIRROR_FILE = "data/obj/mirror.msh";
constexpr const char* MIRROR_SHADER = "nodes.mirror";
// The mirror's side; its top face is the plane y = 0 of the mesh.
constexpr float MIRROR_SIZE = 16.0f;

bool writeNodeMeshes(const std::string& showDir);
