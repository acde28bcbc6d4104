#pragma once

#include <string>

class Mesh;

// The show's knot: a closed tube along a (2, 3) torus knot, with normals,
// colours, one texture-coordinate set (mirrored at the seams, so the mesh
// stays closed for its edges) and tangent space, on the shader "knot"; it
// casts the per-pixel scenes' shadow volumes. Each silhouette edge is a
// side of the volume reaching to the edge of the screen, so the tube has
// few segments and rings: the volume's fill grows with them.
constexpr const char* KNOT_FILE = "data/obj/knot.msh";
constexpr const char* KNOT_SHADER = "knot";
constexpr int KNOT_SEGMENTS = 72;
constexpr int KNOT_RINGS = 8;

void buildKnot(Mesh& mesh);
bool writeKnot(const std::string& path);
