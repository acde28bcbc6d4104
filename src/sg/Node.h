#pragma once

#include "core/List.h"
#include "math/BoundingSphere.h"
#include "math/Matrix4.h"
#include "math/Vector3.h"
#include "sg/NamedObject.h"

struct Frustum;
class Keyframer;

namespace SG {

class Controller;

// The transform part of a scene node: local values from the keyframer, the
// world values of the last update, the bounding spheres and the controllers.
class Node : public NamedObject {
public:
    Node();
    ~Node() override;

    void copyTo(NamedObject& other) const override;
    // The node keys: ForceVisible, PivotPosition, the keyframer block and the
    // controllers, one TAB deeper than indent.
    bool write(std::ostream& out, int indent) const override;

    void setForceVisible(bool on) { forceVisible = on; }
    bool getForceVisible() const { return forceVisible; }
    // Takes ownership, deleting the previous one; null is ignored.
    void setKeyframer(Keyframer* keyframer);
    Keyframer* getKeyframer() const { return keyframer; }
    void setPivot(const Vector3& v) { pivot = v; }
    void setPosition(const Vector3& v) { position = v; }
    void setScale(const Vector3& v) { scale = v; }
    void setRotation(const Matrix4& m) { rotation = m; }
    void setBoundingSphere(const Vector3& center, float radius) { boundingSphere.set(center, radius); }
    // The sphere round the box's midpoint through its corners.
    void setBoundingBox(const Vector3& minimum, const Vector3& maximum);
    void setWorldPosition(const Vector3& v) { worldPosition = v; }
    void setWorldRotation(const Matrix4& m) { worldRotation = m; }
    void setWorldScale(const Vector3& v) { worldScale = v; }
    // Appends; the node owns it. Null is ignored.
    void addController(Controller* controller);

    // Position, rotation and scale from the keyframer at the time, or the
    // neutral transform without one.
    void evaluateKeyframer(float time);
    void updateWorldTransform(const Node* parent);
    void updateControllers(float time);
    // Pushes the modelview matrix and multiplies it by the world matrix.
    void pushWorldMatrix() const;

    // The keyframer's values at a time, without changing the node.
    Vector3 positionAt(float time) const;
    Matrix4 rotationAt(float time) const;
    Vector3 scaleAt(float time) const;

    // 3 when forced visible, 2 when the world sphere is in the frustum, else 0.
    int cullTest(const Frustum& frustum) const;
    // 3 when the world spheres intersect, else 0.
    int overlaps(const Node& other) const;
    // A world point in the node's frame, undoing position, rotation and scale.
    Vector3 worldToLocal(const Vector3& point) const;

    bool forceVisible = false;
    Keyframer* keyframer = nullptr;
    Vector3 pivot;
    Vector3 position;
    Matrix4 rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    BoundingSphere boundingSphere;
    Vector3 worldPosition;
    Matrix4 worldRotation;
    Vector3 worldScale{1.0f, 1.0f, 1.0f};
    BoundingSphere worldBoundingSphere;
    Matrix4 worldMatrix;
    List controllers;
};

} // namespace SG
