#pragma once

#include "math/Vector3.h"

// Whether a triangle meets the unit cube centred at the origin (sides from
// −0.5 to 0.5): vertex outcodes against the faces, edge and corner bevels,
// the triangle's edges against the faces, then the cube's four diagonals
// against the triangle's plane. Points on the surface count as inside.
bool triangleMeetsUnitCube(const Vector3& a, const Vector3& b, const Vector3& c);
