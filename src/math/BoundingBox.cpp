/*
 * Keeps an axis-aligned box as two corner vectors and offers growing, corner enumeration, squaring
 * up and a coarse plane test. Every method reads or writes min and max directly, so each one
 * relies on min ≤ max per axis.
 */
#include "math/BoundingBox.h"

#include <cmath>

void BoundingBox::set(const Vector3& minimum, const Vector3& maximum)
{
    min = minimum;
    max = maximum;
}

void BoundingBox::clear()
{
    min = Vector3();
    max = Vector3();
}

void BoundingBox::extend(const Vector3& point)
{
    // Pointers to the components let one loop treat x, y and z alike.
    float* lows[3] = {&min.x, &min.y, &min.z};
    float* highs[3] = {&max.x, &max.y, &max.z};
    const float values[3] = {point.x, point.y, point.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (values[axis] < *lows[axis])
            *lows[axis] = values[axis];
        else if (values[axis] > *highs[axis])
            *highs[axis] = values[axis];
    }
}

void BoundingBox::getCorners(Vector3 corners[8]) const
{
    for (int i = 0; i < 8; ++i)
        corners[i] = getCorner(i);
}

Vector3 BoundingBox::getCorner(int i) const
{
    if (i < 0 || i > 7)
        return Vector3();
    // Each bit of i picks max on one axis: i = 5 (binary 101) gives (max.x, min.y, max.z).
    return Vector3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

void BoundingBox::makeCube()
{
    // The longest side wins, and because min is fixed the box grows toward +x, +y and +z.
    float side = max.x - min.x;
    if (max.y - min.y > side)
        side = max.y - min.y;
    if (max.z - min.z > side)
        side = max.z - min.z;
    max = Vector3(min.x + side, min.y + side, min.z + side);
}

bool BoundingBox::inFrontOfPlane(const Plane& plane) const
{
    Vector3 centre(min.x + 0.5f * (max.x - min.x), min.y + 0.5f * (max.y - min.y),
                   min.z + 0.5f * (max.z - min.z));
    float dist = plane.distance(centre);
    // Slack is a quarter of the summed side lengths: a 4 × 4 × 4 box gives 3, so its centre may
    // lie up to 3 units behind the plane and still pass.
    float slack = std::fabs((max.x - min.x) / 4.0f) + std::fabs((max.y - min.y) / 4.0f) +
                  std::fabs((max.z - min.z) / 4.0f);
    return dist > -slack;
}
