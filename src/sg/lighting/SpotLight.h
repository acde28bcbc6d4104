#pragma once

#include "sg/lighting/Light.h"


namespace SG {

class NodeReader;

// A cone of light at the node's world position along its world +Z.
class SpotLight : public Light {
public:
    // What OpenGL takes: a cutoff of 0 to 90 degrees, or 180 for light in
    // every direction; an exponent of 0 to 128. The block holds its values
    // to these, with a log line.
    static constexpr float MAX_CUTOFF = 90.0f;
    static constexpr float NO_CONE = 180.0f;
    static constexpr float MAX_EXPONENT = 128.0f;

    SpotLight();

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    KeptState keepState() override;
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
    float cutoff = NO_CONE;
    float length = 10.0f;
};

} // namespace SG
