#include "mesh/Triangle.h"

#include "render/Shader.h"
#include "render/ShaderMgr.h"

// Gives shader handles back through the registry when there is one. Triangle's assignment and
// destructor both route through these helpers.
void releaseShaderHandle(Ref& handle)
{
    if (!handle)
        return;
    if (ShaderMgr::instance)
        ShaderMgr::instance->releaseShader(handle);
    else
        handle.reset();
}

void replaceShaderHandle(Ref& held, const Ref& handle)
{
    if (handle == held)
        return;
    // Takes a copy of the new handle before releasing the old one, then moves the copy into place.
    Ref next = handle;
    releaseShaderHandle(held);
    held = std::move(next);
}

Triangle::Triangle(const Triangle& other)
    : plane(other.plane), shader(other.shader)
{
    for (int i = 0; i < 3; ++i)
        vertexIndex[i] = other.vertexIndex[i];
}

Triangle& Triangle::operator=(const Triangle& other)
{
    if (this == &other)
        return *this;
    plane = other.plane;
    for (int i = 0; i < 3; ++i)
        vertexIndex[i] = other.vertexIndex[i];
    // Goes through setShader so the old handle is given back to the registry. The copy constructor
    // has no old handle to give back.
    setShader(other.shader);
    return *this;
}

Triangle::~Triangle()
{
    releaseShaderHandle(shader);
}

void Triangle::setShader(const Ref& handle)
{
    replaceShaderHandle(shader, handle);
}

Shader* Triangle::getShader() const
{
    return static_cast<Shader*>(shader.get());
}
