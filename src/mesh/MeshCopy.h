#pragma once

class Mesh;

// A mesh of its own with the source's flags less the static bit (it is
// rewritten every frame, so it draws from client arrays), name, vertices,
// the texture coordinates up to the highest set present, and triangles
// (shader references added); an edge mesh for an edge mesh, its edges
// built; tangents recomputed when flagged, batches and bounds built. The
// caller owns it.
Mesh* copyMeshDynamic(const Mesh& source);
