#pragma once

// Quads that face the camera: the camera's right and up axes in the current
// modelview frame, and one quad's four corners with their texture
// coordinates, inside the caller's GL_QUADS batch.

// right = elements (0, 4, 8), up = (1, 5, 9) of the modelview matrix.
void cameraAxes(float right[3], float up[3]);

// (1, 0) at p + s·(right + up), (0, 0) at p + s·(up − right),
// (0, 1) at p − s·(right + up), (1, 1) at p + s·(right − up).
void facingQuadVertices(const float p[3], float s, const float right[3], const float up[3]);
