#pragma once

#include "math/Vector3.h"

// Quads that face the camera: the camera's right and up axes in the current
// modelview frame, and one quad's four corners with their texture
// coordinates, inside the caller's GL_QUADS batch.

// right = elements (0, 4, 8), up = (1, 5, 9) of the modelview matrix.
void cameraAxes(float right[3], float up[3]);

// (1, 0) at p + s·(right + up), (0, 0) at p + s·(up − right),
// (0, 1) at p − s·(right + up), (1, 1) at p + s·(right − up).
void facingQuadVertices(const float p[3], float s, const float right[3], const float up[3]);

// The same corners stretched from tail to head: the first two at the tail,
// the last two at the head.
void stretchedQuadVertices(const float tail[3], const float head[3], float s, const float right[3],
    const float up[3]);
void stretchedQuadVertices(const Vector3& tail, const Vector3& head, float s, const Vector3& right,
    const Vector3& up);
