#pragma once

#include "math/Vector3.h"

#include <string>

// Position and orthonormal basis of a camera; right = up × direction.
class CameraBase {
public:
    virtual ~CameraBase() = default;
    virtual void updateBasis() = 0;

    Vector3 position;
    Vector3 right{1.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};
};

// A named perspective camera: vertical field of view in degrees, clip
// distances and the viewport size its projection is set to.
class Camera : public CameraBase {
public:
    ~Camera() override = default;
    // Rebuilds up and right from the look direction.
    void updateBasis() override;
    virtual void drawFrustum();
    // Updates the basis, then loads the view into the modelview matrix.
    virtual void applyView();
    // A height of 0 becomes 1; reloads the projection.
    virtual void setViewport(int width, int height);

    void setFov(float degrees) { fov = degrees; }
    void setClipPlanes(float nearPlane, float farPlane)
    {
        nearDistance = nearPlane;
        farDistance = farPlane;
    }
    void setPosition(const Vector3& v) { position = v; }

    // Without loadIdentity the perspective is multiplied onto the current matrix.
    void applyProjection(bool loadIdentity);
    // The view from the stored basis, without updating it.
    void lookAt(bool loadIdentity);
    // Far plane at infinity, for stencil shadow volumes.
    void applyInfiniteProjection();
    // The view volume's corners in world space: bit 0 set = −right,
    // bit 1 set = +up, bit 2 set = far.
    void getFrustumCorners(Vector3 corners[8]) const;

    std::string name;
    float fov = 45.0f;
    float nearDistance = 1.0f;
    float farDistance = 1000.0f;
    int viewportWidth = 1;
    int viewportHeight = 1;
};
