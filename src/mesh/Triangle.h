#pragma once

#include "math/Plane.h"
#include "render/Ref.h"

class Shader;

// A mesh triangle: face plane, three vertex indices and a counted shader.
// Dropping a shader gives it back to the shader registry.
struct Triangle {
    Triangle() = default;
    Triangle(const Triangle& other);
    Triangle& operator=(const Triangle& other);
    ~Triangle();

    void setShader(const Ref& handle);
    Shader* getShader() const;

    Plane plane;
    int vertexIndex[3] = { -1, -1, -1 };
    Ref shader;
};

// Gives a counted shader handle back through the registry (which deletes
// the shader when only it holds one), or drops it when there is none.
void releaseShaderHandle(Ref& handle);
// Holds the new handle and gives the old one back; nothing when they are the same.
void replaceShaderHandle(Ref& held, const Ref& handle);
