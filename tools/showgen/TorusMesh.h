#pragma once

#include <string>

class Mesh;

// The show's "msh" mesh: a closed torus around the y axis with normals,
// colours, one texture-coordinate set (mirrored at the seams, so the mesh
// stays closed for its edges) and tangent space, on the shader "torus".
constexpr const char* TORUS_FILE = "data/obj/torus.msh";
constexpr const char* TORUS_SHADER = "torus";
constexpr int TORUS_SEGMENTS = 48;
constexpr int TORUS_RINGS = 24;

void buildTorus(Mesh& mesh);
bool writeTorus(const std::string& path);
