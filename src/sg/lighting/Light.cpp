/*
 * Shares the driver's fixed-function light numbers among all light nodes through one 32-bit mask,
 * with the driver's limit read at the first construction. switchOn takes the lowest free number
 * and loads the colours and attenuation. switchOff resets the light's parameters to fixed values,
 * disables it and frees its bit. The Group walks switch the directional and spot lights of a
 * subtree, and readLightKey parses the keys that both light blocks share.
 */
#include "sg/lighting/Light.h"

#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <algorithm>
#include <limits>

namespace SG {

// Bit i is set while GL_LIGHT0 + i is held by some light.
unsigned Light::usedLights = 0;
int Light::maxLights = 0;

namespace {
const int TABLE_SIZE = 32;
}

Light::Light(int nodeType) : Group(nodeType)
{
    // Queried only while maxLights is 0, so a current GL context is needed at the first
    // construction; a reported limit of 0 is queried again next time.
    if (maxLights == 0) {
        GLint value = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &value);
        maxLights = value;
        if (Logger::instance)
            Logger::instance->printf("GL_MAX_LIGHTS: %d", maxLights);
    }
}

Light::~Light()
{
    // Frees the number's bit so another light can take it.
    if (lightNumber)
        Light::switchOff();
}

void Light::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    Light* light = dynamic_cast<Light*>(&other);
    if (!light)
        return;
    // lightNumber is not copied, only colours and attenuation.
    std::copy(ambient, ambient + 4, light->ambient);
    std::copy(diffuse, diffuse + 4, light->diffuse);
    std::copy(specular, specular + 4, light->specular);
    std::copy(attenuation, attenuation + 3, light->attenuation);
}

int Light::acquireLight()
{
    // Capped at 32 because the mask has 32 bits. Example: with a limit of 8 and bits 0 and 1 set,
    // this returns GL_LIGHT0 + 2.
    int limit = std::min(maxLights, TABLE_SIZE);
    for (int i = 0; i < limit; ++i) {
        if (!(usedLights & (1u << i))) {
            usedLights |= 1u << i;
            return GL_LIGHT0 + i;
        }
    }
    if (Logger::instance)
        Logger::instance->line("ERROR! Unable to aquire light. To many lights in scene.");
    // 0 can signal failure because GL_LIGHT0 + i is never 0.
    return 0;
}

void Light::resetAllocator(int limit)
{
    maxLights = limit;
    usedLights = 0;
}

void Light::switchOn()
{
    if (!enabled)
        return;
    // Once held, the number is reused at every later switch-on until switchOff frees it.
    if (!lightNumber) {
        lightNumber = acquireLight();
        if (!lightNumber) {
            // Without a number the node is disabled instead of being drawn with a light of number
            // 0.
            disable();
            return;
        }
    }
    GLenum light = GLenum(lightNumber);
    glEnable(light);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
    glLightf(light, GL_CONSTANT_ATTENUATION, attenuation[0]);
    glLightf(light, GL_LINEAR_ATTENUATION, attenuation[1]);
    glLightf(light, GL_QUADRATIC_ATTENUATION, attenuation[2]);
}

void Light::switchOff()
{
    if (!lightNumber)
        return;
    // These fixed values are loaded before the light is disabled, so the next holder of this
    // number starts from them instead of from this light's settings.
    static const float position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    static const float direction[3] = {0.0f, 0.0f, -1.0f};
    static const float ambientDefault[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const float diffuseDefault[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const float specularDefault[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLenum light = GLenum(lightNumber);
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glLightf(light, GL_SPOT_EXPONENT, 0.0f);
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    glLightfv(light, GL_AMBIENT, ambientDefault);
    glLightfv(light, GL_DIFFUSE, diffuseDefault);
    glLightfv(light, GL_SPECULAR, specularDefault);
    glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
    glDisable(light);
    int index = lightNumber - GL_LIGHT0;
    // Only a number inside the mask's range clears a bit.
    if (index >= 0 && index < TABLE_SIZE)
        usedLights &= ~(1u << index);
    lightNumber = 0;
}

void Light::setAttenuation(float constant, float linear, float quadratic)
{
    attenuation[0] = constant;
    attenuation[1] = linear;
    attenuation[2] = quadratic;
}

void Light::setColor(float target[4], float r, float g, float b, float a)
{
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = a;
}

bool Light::writeLightPart(std::ostream& out, int indent) const
{
    writeIndent(out, indent + 1);
    out << "Ambient\t" << ambient[0] << ' ' << ambient[1] << ' ' << ambient[2] << ' ' << ambient[3] << '\n';
    writeIndent(out, indent + 1);
    out << "Diffuse\t" << diffuse[0] << ' ' << diffuse[1] << ' ' << diffuse[2] << ' ' << diffuse[3] << '\n';
    writeIndent(out, indent + 1);
    out << "Specular\t" << specular[0] << ' ' << specular[1] << ' ' << specular[2] << ' ' << specular[3] << '\n';
    writeIndent(out, indent + 1);
    out << "Attenuation\t" << attenuation[0] << ' ' << attenuation[1] << ' ' << attenuation[2] << '\n';
    return Group::write(out, indent);
}

bool Light::readLightKey(Light& light, const std::string& line)
{
    if (ScriptReader::contains(line, "Ambient "))
        readKeyFloats(line, light.ambient, 4);
    else if (ScriptReader::contains(line, "Diffuse "))
        readKeyFloats(line, light.diffuse, 4);
    else if (ScriptReader::contains(line, "Specular "))
        readKeyFloats(line, light.specular, 4);
    else if (ScriptReader::contains(line, "Attenuation ")) {
        readKeyFloats(line, light.attenuation, 3);
        // Negative factors are raised to 0 and logged with their line.
        for (float& factor : light.attenuation)
            factor = heldInRange(factor, 0.0f, std::numeric_limits<float>::max(), line);
    } else
        return false;
    return true;
}

float Light::heldInRange(float value, float low, float high, const std::string& line)
{
    // Example: −0.5 held to 0 to max gives 0, and the message shows the line with −0.5 and 0.
    float held = std::min(std::max(value, low), high);
    if (held != value && Logger::instance)
        Logger::instance->printf("\"%s\": %g is outside %g to %g, %g used", line.c_str(), value, low, high, held);
    return held;
}

// The subtree walks of Group, here with the kind they switch.
void Group::switchLightsOn()
{
    // A disabled group skips its whole subtree here, while switchLightsOff below still visits
    // every node, so held numbers are freed even under a disabled group.
    if (!enabled)
        return;
    // Only directional and spot types are switched here; other light kinds are left alone.
    if (nodeType == NODE_DIRECTIONAL_LIGHT || nodeType == NODE_SPOT_LIGHT)
        if (Light* light = dynamic_cast<Light*>(this))
            light->switchOn();
    for (ListNode* node = children.first; node; node = node->next)
        static_cast<Group*>(node->value)->switchLightsOn();
}

void Group::switchLightsOff()
{
    if (nodeType == NODE_DIRECTIONAL_LIGHT || nodeType == NODE_SPOT_LIGHT)
        if (Light* light = dynamic_cast<Light*>(this))
            light->switchOff();
    for (ListNode* node = children.first; node; node = node->next)
        static_cast<Group*>(node->value)->switchLightsOff();
}

} // namespace SG
