/*
 * Implements the light sprite of the per-pixel lighting. The node keeps a radius, a sprite size, a
 * colour and one shader handle. setRadius also resets the node's placement and its bounding
 * sphere. The shader reference is taken and given back through replaceShaderHandle and
 * releaseShaderHandle. draw renders the sprite as one camera-facing quad, and read and write carry
 * the same block keys.
 */
#include "sg/lighting/PointLight.h"

#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "mesh/Triangle.h"
#include "render/FacingQuad.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace SG {

PointLight::PointLight() : Group(NODE_POINT_LIGHT) {}

PointLight::~PointLight()
{
    releaseShaderHandle(shader);
}

void PointLight::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    PointLight* light = dynamic_cast<PointLight*>(&other);
    if (!light)
        return;
    light->size = size;
    // The setter is used rather than a plain copy, so the target goes through replaceShaderHandle
    // and gives back any shader it held.
    light->setShader(shader);
}

bool PointLight::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "PointLight {\n";
    writeIndent(out, indent + 1);
    out << "Radius " << radius[0] << ' ' << radius[1] << ' ' << radius[2] << '\n';
    writeIndent(out, indent + 1);
    out << "Size " << size << '\n';
    writeIndent(out, indent + 1);
    out << "Color " << color[0] << ' ' << color[1] << ' ' << color[2] << ' ' << color[3] << '\n';
    if (Shader* s = shader.as<Shader>()) {
        writeIndent(out, indent + 1);
        out << "Shader \"" << s->getName() << "\"\n";
    }
    return writeBodyAndClose(out, indent);
}

void PointLight::draw()
{
    // Only the enable bits are saved: lighting is turned off so the quad keeps its own colour, and
    // the pop puts lighting back as it was.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    float r[3], u[3];
    cameraAxes(r, u);
    // Without a shader the quad is drawn in the current state.
    Shader* s = shader.as<Shader>();
    if (s)
        s->apply();
    glBegin(GL_QUADS);
    // The colour is set once before the vertices, so all four corners share it.
    glColor4fv(color);
    // The quad is centred on the node's own origin, so the modelview in force places it.
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    facingQuadVertices(origin, size, r, u);
    glEnd();
    if (s)
        s->restore();
    glPopAttrib();
}

void PointLight::setRadius(float x, float y, float z)
{
    radius[0] = x;
    radius[1] = y;
    radius[2] = z;
    // Position and pivot are cleared, so the light sits at its parent's origin. The bounding
    // sphere takes the length of the radius vector; for example, radius (3, 4, 0) gives a sphere
    // of 5.
    position = Vector3();
    pivot = Vector3();
    boundingSphere.radius = std::sqrt(x * x + y * y + z * z);
}

void PointLight::setColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void PointLight::setShader(const Ref& handle)
{
    replaceShaderHandle(shader, handle);
}

Group* PointLight::read(NodeReader& loader, std::istream& in)
{
    auto light = std::make_unique<PointLight>();
    loader.readNodeBlock(light.get(), in, [&](const std::string& line) {
        if (ScriptReader::contains(line, "Radius ")) {
            // Pre-filled with the current radius so a line with fewer numbers keeps the rest. The
            // values go through setRadius for its effect on position and bounds.
            float v[3] = {light->radius[0], light->radius[1], light->radius[2]};
            readKeyFloats(line, v, 3);
            light->setRadius(v[0], v[1], v[2]);
        } else if (ScriptReader::contains(line, "Size ")) {
            readKeyFloats(line, &light->size, 1);
        } else if (ScriptReader::contains(line, "Color ")) {
            readKeyFloats(line, light->color, 4);
        } else if (ScriptReader::contains(line, "Shader ")) {
            std::string name = ScriptReader::quoted(line);
            // A missing registry is treated like an unknown name; on the throw, the unique_ptr
            // deletes the half-read light.
            Ref found = ShaderMgr::instance ? ShaderMgr::instance->findShader(name) : Ref();
            if (!found)
                throw std::runtime_error("unable to find shader: " + name);
            light->setShader(found);
        } else {
            return false;
        }
        return true;
    });
    return light.release();
}

} // namespace SG
