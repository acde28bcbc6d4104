/*
 * Implements a spot light on top of Light. updateSelf copies the node's world position and world
 * +Z axis into lightPosition and direction. switchOn hands these, with the exponent and cutoff, to
 * the OpenGL light that Light::switchOn chose. Blocks give the direction as a vector that is
 * stored negated. keepState saves the two derived vectors together with Light's own state.
 */
#include "sg/lighting/SpotLight.h"

#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <memory>

namespace SG {

SpotLight::SpotLight() : Light(NODE_SPOT_LIGHT) {}

void SpotLight::copyTo(NamedObject& other) const
{
    Light::copyTo(other);
    SpotLight* light = dynamic_cast<SpotLight*>(&other);
    if (!light)
        return;
    light->lightPosition = lightPosition;
    light->direction = direction;
    light->exponent = exponent;
    light->cutoff = cutoff;
    light->length = length;
}

bool SpotLight::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "SpotLight {\n";
    writeIndent(out, indent + 1);
    out << "Cutoff " << cutoff << '\n';
    writeIndent(out, indent + 1);
    out << "Exponent " << exponent << '\n';
    writeIndent(out, indent + 1);
    out << "Length " << length << '\n';
    // The spot keys are written first, then the common light keys; the closing brace is written
    // here, after writeLightPart.
    if (!writeLightPart(out, indent))
        return false;
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

void SpotLight::updateSelf(float)
{
    lightPosition = worldPosition;
    direction = Vector3(worldRotation.m[2], worldRotation.m[6], worldRotation.m[10]);
    // Normalizing keeps the direction a unit vector even when the world rotation carries scale.
    direction.normalize();
}

void SpotLight::switchOn()
{
    Light::switchOn();
    // Nothing more is set when Light::switchOn left the light disabled or gave it no light number
    // (0).
    if (!enabled || !lightNumber)
        return;
    GLenum light = GLenum(lightNumber);
    // A w of 1 makes OpenGL treat the position as a point rather than a direction; position and
    // direction are transformed by the modelview in force at this call.
    const float at[4] = {lightPosition.x, lightPosition.y, lightPosition.z, 1.0f};
    const float along[3] = {direction.x, direction.y, direction.z};
    glLightfv(light, GL_POSITION, at);
    glLightfv(light, GL_SPOT_DIRECTION, along);
    glLightf(light, GL_SPOT_EXPONENT, exponent);
    glLightf(light, GL_SPOT_CUTOFF, cutoff);
}

void SpotLight::setDirection(const Vector3& v)
{
    Vector3 unit = v;
    unit.normalize();
    // Example: v = (0, 0, 2) is stored as (0, 0, -1). read negates the current direction before
    // reading the line, so a line with no numbers keeps the same direction.
    direction = Vector3(-unit.x, -unit.y, -unit.z);
}

void SpotLight::setLength(float value)
{
    length = value;
    setBoundingBox(Vector3(-value, -value, -value), Vector3(value, value, value));
}

Group* SpotLight::read(NodeReader& loader, std::istream& in)
{
    auto light = std::make_unique<SpotLight>();
    loader.readNodeBlock(light.get(), in, [&](const std::string& line) {
        // Common light keys are tried first, so a key Light knows never reaches the spot keys
        // below.
        if (readLightKey(*light, line))
            return true;
        if (ScriptReader::contains(line, "Position ")) {
            float v[3] = {light->lightPosition.x, light->lightPosition.y, light->lightPosition.z};
            readKeyFloats(line, v, 3);
            // This is SpotLight's setPosition, so it sets lightPosition; the next updateSelf
            // replaces it with the world position.
            light->setPosition(Vector3(v[0], v[1], v[2]));
        } else if (ScriptReader::contains(line, "Direction ")) {
            float v[3] = {-light->direction.x, -light->direction.y, -light->direction.z};
            readKeyFloats(line, v, 3);
            light->setDirection(Vector3(v[0], v[1], v[2]));
        } else if (ScriptReader::contains(line, "Exponent ")) {
            readKeyFloats(line, &light->exponent, 1);
            // Values outside 0..128 are held to the nearer end with a log line; for example,
            // Exponent 200 becomes 128.
            light->exponent = heldInRange(light->exponent, 0.0f, MAX_EXPONENT, line);
        } else if (ScriptReader::contains(line, "Cutoff ")) {
            readKeyFloats(line, &light->cutoff, 1);
            // 180 is kept as it is, as the no-cone value; any other value is held to 0..90, so 120
            // becomes 90.
            if (light->cutoff != NO_CONE)
                light->cutoff = heldInRange(light->cutoff, 0.0f, MAX_CUTOFF, line);
        } else if (ScriptReader::contains(line, "Length ")) {
            float value = light->length;
            readKeyFloats(line, &value, 1);
            light->setLength(value);
        } else {
            return false;
        }
        return true;
    });
    return light.release();
}

KeptState SpotLight::keepState()
{
    // The restore puts back the position and direction as they were at this call, together with
    // Light's own kept state.
    return keptTogether({Light::keepState(), [this, position = lightPosition, towards = direction] {
                             lightPosition = position;
                             direction = towards;
                         }});
}

} // namespace SG
