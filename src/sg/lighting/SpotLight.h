#pragma once

#include "sg/lighting/Light.h"


namespace SG {

class NodeReader;

// A cone of light at the node's world position along its world +Z.
class SpotLight : public Light {
public:
    SpotLight();

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    void switchOn() override;

    // The light's own position (the node's world position after an update);
    // hides the node's setPosition.
    void setPosition(const Vector3& v) { lightPosition = v; }
    // Stores −normalize(v).
    void setDirection(const Vector3& v);
    void setExponent(float value) { exponent = value; }
    void setCutoff(float degrees) { cutoff = degrees; }
    // Also bounds the node by the box from (−L, −L, −L) to (L, L, L).
    void setLength(float value);

    // Reads a "SpotLight {" block.
    static Group* read(NodeReader& loader, std::istream& in);

    Vector3 lightPosition;
    Vector3 direction{0.0f, 0.0f, -1.0f};
    float exponent = 0.0f;
    float cutoff = 180.0f;
    float length = 10.0f;
};

} // namespace SG
