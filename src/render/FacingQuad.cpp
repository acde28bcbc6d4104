/*
 * Emits camera-facing quads. cameraAxes reads the right and up directions from the current
 * modelview matrix, and the vertex functions add scaled sums of those directions to points to
 * place four textured corners. The corners go inside a glBegin(GL_QUADS) batch that the caller
 * opens and closes.
 */
#include "render/FacingQuad.h"

#include <GL/gl.h>

void cameraAxes(float right[3], float up[3])
{
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The matrix is column-major, so elements 0, 4, 8 and 1, 5, 9 are the first two rows of its
    // rotation part: the camera's right and up axes in the current frame.
    right[0] = m[0];
    right[1] = m[4];
    right[2] = m[8];
    up[0] = m[1];
    up[1] = m[5];
    up[2] = m[9];
}

void facingQuadVertices(const float p[3], float s, const float r[3], const float u[3])
{
    // With tail and head equal, the stretched quad is a square of side 2s centred on p.
    stretchedQuadVertices(p, p, s, r, u);
}

void stretchedQuadVertices(const float a[3], const float b[3], float s, const float r[3], const float u[3])
{
    glTexCoord2f(1.0f, 0.0f);
    // Example: r=(1,0,0), u=(0,1,0), s=1, with a and b at the origin, gives the corners (1,1,0),
    // (-1,1,0), (-1,-1,0) and (1,-1,0), counter-clockwise.
    glVertex3f(a[0] + s * (r[0] + u[0]), a[1] + s * (r[1] + u[1]), a[2] + s * (r[2] + u[2]));
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(a[0] + s * (u[0] - r[0]), a[1] + s * (u[1] - r[1]), a[2] + s * (u[2] - r[2]));
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(b[0] - s * (r[0] + u[0]), b[1] - s * (r[1] + u[1]), b[2] - s * (r[2] + u[2]));
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(b[0] + s * (r[0] - u[0]), b[1] + s * (r[1] - u[1]), b[2] + s * (r[2] - u[2]));
}

void stretchedQuadVertices(const Vector3& tail, const Vector3& head, float s, const Vector3& right,
    const Vector3& up)
{
    const float a[3] = {tail.x, tail.y, tail.z};
    const float b[3] = {head.x, head.y, head.z};
    const float r[3] = {right.x, right.y, right.z};
    const float u[3] = {up.x, up.y, up.z};
    stretchedQuadVertices(a, b, s, r, u);
}
