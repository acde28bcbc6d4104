#pragma once

#include <string>

class Mesh;

// The show's floor: a square grid facing +y, FLOOR_SIZE across, with
// normals, colours, a texture-coordinate set tiled four times and tangent
// space, on the shader "floor"; finely divided, since the per-pixel light
// passes compute their coordinates at the vertices. No larger than the
// lights reach: every light pass draws all of it.
constexpr const char* FLOOR_FILE = "data/obj/floor.msh";
constexpr const char* FLOOR_SHADER = "floor";
constexpr int FLOOR_CELLS = 24;
constexpr float FLOOR_SIZE = 9.0f;

void buildFloor(Mesh& mesh);
bool writeFloor(const std::string& path);
