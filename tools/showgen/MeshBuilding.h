#pragma once

#include "render/Ref.h"

#include <string>

class Mesh;

// The steps the generated meshes share.
// 0 → 1 → 0 around a loop, so both seams meet at the same coordinate.
float mirrored(int step, int steps);
// Two triangles of the quad's corners in order (0, 1, 2) and (0, 2, 3).
void addQuad(Mesh& mesh, const int (&corners)[4], const Ref& shader);
// The quads of a square grid of cells × cells, its (cells + 1)² vertices
// added row by row; counter-clockwise seen from +y when rows run along +z.
void addGridQuads(Mesh& mesh, int cells, const Ref& shader);
// Builds a mesh and writes it as an "msh" file.
bool saveMesh(const std::string& path, void (*build)(Mesh&));
