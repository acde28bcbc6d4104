/*
 * Drives the fixed-function OpenGL matrices for a perspective camera. updateBasis rebuilds up and
 * right around direction, and applyView then loads that basis with gluLookAt. setViewport and the
 * projection methods load the projection matrix and switch back to modelview mode afterwards. The
 * same basis, field of view and clip distances give the view volume's eight corners, which
 * drawFrustum outlines and Frustum turns into planes. Until setViewport runs, the default 1 × 1
 * viewport gives an aspect of 1.
 */
#include "math/Camera.h"

#include "math/Matrix4.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

const float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 alongAxis(const Vector3& base, const Vector3& axis, float amount)
{
    return Vector3(base.x + amount * axis.x, base.y + amount * axis.y, base.z + amount * axis.z);
}

void vertex(const Vector3& v)
{
    glVertex3f(v.x, v.y, v.z);
}

} // namespace

void Camera::updateBasis()
{
    direction.normalize();
    Vector3 helper(0.0f, 1.0f, 0.0f);
    // Looking straight along ±Y makes world up parallel to direction, so a horizontal helper is
    // used instead: direction (0, 1, 0) gives helper (0, 0, −1).
    if (direction.x == 0.0f && direction.z == 0.0f)
        helper = Vector3(0.0f, 0.0f, -direction.y); // straight up or down
    // Subtracts the helper's component along direction, which leaves only the part perpendicular
    // to it.
    up = alongAxis(helper, direction, -dot(direction, helper));
    up.normalize();
    right = direction.cross(up);
    right.normalize();
    up = right.cross(direction);
    up.normalize();
    // Recomputing right last, after up has been made exactly perpendicular, gives the right = up ×
    // direction rule that CameraBase states.
    right = up.cross(direction);
}

void Camera::applyProjection(bool loadIdentity)
{
    if (loadIdentity) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
    }
    gluPerspective(fov, static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight),
                   nearDistance, farDistance);
    if (loadIdentity)
        glMatrixMode(GL_MODELVIEW);
}

void Camera::setViewport(int width, int height)
{
    // A zero height would make the aspect ratio divide by zero.
    if (height == 0)
        height = 1;
    viewportWidth = width;
    viewportHeight = height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, static_cast<float>(width) / static_cast<float>(height), nearDistance,
                   farDistance);
    glMatrixMode(GL_MODELVIEW);
}

void Camera::applyView()
{
    updateBasis();
    lookAt(true);
}

void Camera::lookAt(bool loadIdentity)
{
    if (loadIdentity) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    gluLookAt(position.x, position.y, position.z, position.x + direction.x,
              position.y + direction.y, position.z + direction.z, up.x, up.y, up.z);
}

void Camera::applyInfiniteProjection()
{
    // fov·π/360 is half the vertical field of view in radians. With fov 90 and near 1, top is 1;
    // an 800 × 400 viewport then gives rightEdge 2.
    float top = nearDistance * std::tan(fov * 3.14159265358979f / 360.0f);
    float rightEdge = (static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight)) * top;
    Matrix4 projection;
    projection.m[0] = nearDistance / rightEdge;
    projection.m[5] = nearDistance / top;
    projection.m[10] = -0.99999988f; // −(1 − 2^−23)
    projection.m[11] = -1.99999976f * nearDistance; // −(2 − 2^−22)·near
    // Row 3, column 2 set to −1 makes the clip w equal to −z in eye space.
    projection.m[14] = -1.0f;
    // The matrix is built row by row, but OpenGL reads matrices column-major, so it is transposed
    // first.
    Matrix4 columnMajor = projection.transposed();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixf(columnMajor.m);
    glMatrixMode(GL_MODELVIEW);
}

void Camera::getFrustumCorners(Vector3 corners[8]) const
{
    float aspect = 1.0f;
    // Without a usable viewport size the aspect falls back to 1.
    if (viewportWidth != 0 && viewportHeight != 0)
        aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
    float halfFov = fov * 0.5f * DEGREES_TO_RADIANS;
    float tv = std::tan(halfFov);
    float th = std::tan(aspect * halfFov);
    for (int i = 0; i < 8; ++i) {
        // Example: i = 6 (binary 110) is a far corner with bit 1 set, so it lies d·tv up; bit 0 is
        // clear, so it lies d·th along +right.
        float d = (i & 4) ? farDistance : nearDistance;
        float vertical = (i & 2) ? d * tv : -d * tv;
        float horizontal = (i & 1) ? -d * th : d * th;
        Vector3 corner = alongAxis(position, direction, d);
        corner = alongAxis(corner, up, vertical);
        corners[i] = alongAxis(corner, right, horizontal);
    }
}

void Camera::drawFrustum()
{
    Vector3 c[8];
    getFrustumCorners(c);
    // The order 0, 1, 3, 2 walks around the rectangle's edges; 0, 1, 2, 3 would cross a diagonal.
    static const int NEAR_LOOP[4] = {0, 1, 3, 2};
    static const int FAR_LOOP[4] = {4, 5, 7, 6};
    glBegin(GL_LINE_LOOP);
    for (int i : NEAR_LOOP)
        vertex(c[i]);
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (int i : FAR_LOOP)
        vertex(c[i]);
    glEnd();
    glBegin(GL_LINES);
    // Corners k and k + 4 differ only in bit 2, so each pair forms one near-to-far edge.
    for (int k = 0; k < 4; ++k) {
        vertex(c[k]);
        vertex(c[k + 4]);
    }
    // Adds a line of sight from the eye out to the far distance.
    vertex(position);
    vertex(alongAxis(position, direction, farDistance));
    glEnd();
}
