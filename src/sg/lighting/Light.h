#pragma once

#include "sg/Group.h"

namespace SG {

// A fixed-function OpenGL light: while the scene renders it holds one of the
// driver's light numbers from a process-wide allocator.
class Light : public Group {
public:
    explicit Light(int nodeType);
    // Switches a held light off first.
    ~Light() override;

    void copyTo(NamedObject& other) const override;
    // The kind's updateSelf again: its place and direction from this update.
    void settleSelf(float time) override { updateSelf(time); }
    virtual void switchOn();
    virtual void switchOff();

    // The lowest free GL_LIGHT0 + i, or 0 (logged) when all are taken.
    static int acquireLight();
    // GL_MAX_LIGHTS as read at the first construction; the table holds 32.
    static int getMaxLights() { return maxLights; }
    static unsigned getUsedLights() { return usedLights; }
    // For tests: forget the driver's limit and every number in use.
    static void resetAllocator(int limit);

    void setAmbient(float r, float g, float b, float a) { setColor(ambient, r, g, b, a); }
    void setDiffuse(float r, float g, float b, float a) { setColor(diffuse, r, g, b, a); }
    void setSpecular(float r, float g, float b, float a) { setColor(specular, r, g, b, a); }
    void setAttenuation(float constant, float linear, float quadratic);
    const float* getDiffuse() const { return diffuse; }
    int getLightNumber() const { return lightNumber; }

    int lightNumber = 0;
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float attenuation[3] = {1.0f, 0.0f, 0.0f};

protected:
    // The colour and attenuation lines, then the group part.
    bool writeLightPart(std::ostream& out, int indent) const;
    // The colour and attenuation keys of both light blocks.
    static bool readLightKey(Light& light, const std::string& line);
    // The value held to low..high, logged with its line when it was outside:
    // OpenGL refuses such a value (GL_INVALID_VALUE) at every switch-on.
    static float heldInRange(float value, float low, float high, const std::string& line);

private:
    static void setColor(float target[4], float r, float g, float b, float a);
    static unsigned usedLights;
    static int maxLights;
};

} // namespace SG
