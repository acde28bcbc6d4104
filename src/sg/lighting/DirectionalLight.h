#pragma once

#include "sg/lighting/Light.h"


namespace SG {

class NodeReader;

// A light from far away: its direction (towards the light) follows the node's
// world rotation when the node is keyframed.
class DirectionalLight : public Light {
public:
    DirectionalLight();

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    KeptState keepState() override;
    void switchOn() override;

    // Stores −normalize(v).
    void setDirection(const Vector3& v);

    // Reads a "DirectionalLight {" block.
    static Group* read(NodeReader& loader, std::istream& in);

    Vector3 direction{0.0f, 0.0f, 1.0f};
};

} // namespace SG
