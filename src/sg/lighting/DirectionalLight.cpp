/*
 * Keeps a directional light's stored direction, which is the negation of the given vector, and
 * feeds it to OpenGL as a position with w = 0. A keyframed node takes the vector from its world
 * rotation at each update; any other node falls back to a fixed direction. keepState carries the
 * direction across a state restore.
 */
#include "sg/lighting/DirectionalLight.h"

#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <memory>

namespace SG {

DirectionalLight::DirectionalLight() : Light(NODE_DIRECTIONAL_LIGHT) {}

void DirectionalLight::copyTo(NamedObject& other) const
{
    Light::copyTo(other);
    if (DirectionalLight* light = dynamic_cast<DirectionalLight*>(&other))
        light->direction = direction;
}

bool DirectionalLight::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "DirectionalLight {\n";
    if (!writeLightPart(out, indent))
        return false;
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

void DirectionalLight::updateSelf(float)
{
    // The world rotation of the previous update: this runs before the new one.
    if (keyframer)
        setDirection(Vector3(worldRotation.m[2], worldRotation.m[6], worldRotation.m[10]));
    else
        direction = Vector3(0.0f, 0.0f, -1.0f);
}

void DirectionalLight::switchOn()
{
    Light::switchOn();
    // Light::switchOn may have disabled the node or failed to get a number; with no number there
    // is nothing to set.
    if (!enabled || !lightNumber)
        return;
    // A fourth component of 0 makes OpenGL treat the vector as a direction towards the light
    // rather than a point.
    const float towards[4] = {direction.x, direction.y, direction.z, 0.0f};
    glLightfv(GLenum(lightNumber), GL_POSITION, towards);
}

void DirectionalLight::setDirection(const Vector3& v)
{
    Vector3 unit = v;
    unit.normalize();
    // Example: setDirection(0, 3, 0) normalises to (0, 1, 0) and stores (0, −1, 0).
    direction = Vector3(-unit.x, -unit.y, -unit.z);
}

Group* DirectionalLight::read(NodeReader& loader, std::istream& in)
{
    auto light = std::make_unique<DirectionalLight>();
    loader.readNodeBlock(light.get(), in, [&](const std::string& line) {
        if (readLightKey(*light, line))
            return true;
        if (ScriptReader::contains(line, "Direction ")) {
            // Pre-filled with the negated stored direction, which setDirection negates back, so
            // the stored direction is the starting point before the line's numbers are read over
            // it.
            float v[3] = {-light->direction.x, -light->direction.y, -light->direction.z};
            readKeyFloats(line, v, 3);
            light->setDirection(Vector3(v[0], v[1], v[2]));
            return true;
        }
        return false;
    });
    return light.release();
}

KeptState DirectionalLight::keepState()
{
    // The direction comes from the update before: it is carried over.
    return keptTogether({Light::keepState(), [this, kept = direction] { direction = kept; }});
}

} // namespace SG
