#pragma once

#include "sg/Group.h"

class Envelope;
class EulerCamera;

namespace SG {

class NodeReader;

// A camera placed in the tree: its camera follows the node's world transform,
// looking along the node's +Z with +Y up. Never drawn.
class Camera : public Group {
public:
    // Makes the camera "SG_Camera0" and registers it with the camera registry.
    Camera();
    // The registry keeps its camera; one it refused goes with the node.
    ~Camera() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    KeptState keepState() override;
    // Camera position and angles from the node's world transform.
    void updateFromNode();

    void setFov(float degrees);
    void setClipPlanes(float nearPlane, float farPlane);
    // Takes ownership.
    void setFovAmount(Envelope* envelope);
    void setActive(bool on) { active = on; }
    EulerCamera* getCamera() const { return camera; }
    // False when the registry refused the camera and the node owns it.
    bool isRegistered() const { return registered; }

    // Reads a "Camera {" block; the camera then takes the node's name.
    static Group* read(NodeReader& loader, std::istream& in);

    bool active = false;
    Envelope* fovAmount = nullptr;
    EulerCamera* camera;

private:
    bool registered = false;
};

} // namespace SG
