#pragma once

#include "render/RenderState.h"

#include <istream>

class Envelope;
class Shader;

// The material colours of a "Material {" block, or the current colour
// through colour tracking when the block is not enabled. An optional
// envelope animates the alpha of ambient, diffuse and specular.
class MaterialState : public RenderState {
public:
    MaterialState() : RenderState(MATERIAL) {}
    ~MaterialState() override;

    void apply() override;
    void restore() override;
    void write(std::ostream& out) override;

    static void setLocked(bool on) { lockKind(MATERIAL, on); }
    static bool isLocked() { return kindLocked(MATERIAL); }
    // Black ambient, diffuse and emission for every material; the specular stays.
    static void setBlack(bool on) { black = on; }
    static bool isBlack() { return black; }

    // Reads the block after its "Material {" line into a new state appended to the shader.
    static bool parse(std::istream& in, Shader& shader);

    void setAmbient(float r, float g, float b, float a) { set(ambient, r, g, b, a); }
    void setDiffuse(float r, float g, float b, float a) { set(diffuse, r, g, b, a); }
    void setSpecular(float r, float g, float b, float a) { set(specular, r, g, b, a); }
    void setEmission(float r, float g, float b, float a) { set(emission, r, g, b, a); }
    // Takes ownership, deleting the envelope held so far.
    void setTransparency(Envelope* envelope);

    bool enabled = false;
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float emission[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;
    Envelope* transparency = nullptr;

private:
    MaterialState(const MaterialState&) = delete;
    MaterialState& operator=(const MaterialState&) = delete;
    static void set(float v[4], float r, float g, float b, float a)
    {
        v[0] = r;
        v[1] = g;
        v[2] = b;
        v[3] = a;
    }

    static bool black;
};
