#pragma once

#include "render/Ref.h"
#include "sg/Group.h"


namespace SG {

class NodeReader;

// A camera-facing textured sprite that holds no OpenGL light: the light
// source of the per-pixel lighting models.
class PointLight : public Group {
public:
    PointLight();
    // Gives the shader back.
    ~PointLight() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    // The quad facing the camera, through the shader when there is one.
    void draw() override;

    // Also puts the node at its parent's origin and bounds it by the radius.
    void setRadius(float x, float y, float z);
    void setSize(float value) { size = value; }
    void setColor(float r, float g, float b, float a);
    // Holds one reference and gives the previous shader back.
    void setShader(const Ref& handle);
    const float* getColor() const { return color; }

    // Reads a "PointLight {" block; an unknown shader throws.
    static Group* read(NodeReader& loader, std::istream& in);

    float size = 1.0f;
    float radius[3] = {1.0f, 1.0f, 1.0f};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Ref shader;
};

} // namespace SG
