#pragma once

#include "math/Plane.h"
#include "math/Vector3.h"

// An axis-aligned box of two corners; nothing keeps min ≤ max.
struct BoundingBox {
    Vector3 min;
    Vector3 max;

    void set(const Vector3& minimum, const Vector3& maximum);
    void clear();
    // Grows the box to hold the point.
    void extend(const Vector3& point);
    // Corner i takes x, y, z from max where bits 0, 1, 2 of i are set.
    void getCorners(Vector3 corners[8]) const;
    // The same corner for i in 0..7; (0, 0, 0) for any other i.
    Vector3 getCorner(int i) const;
    // Sides all as long as the longest one; min stays.
    void makeCube();
    // The centre in front of the plane by more than minus a quarter of the
    // sum of the side lengths, whatever the plane's normal.
    bool inFrontOfPlane(const Plane& plane) const;
};
