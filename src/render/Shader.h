#pragma once

#include "core/List.h"
#include "core/RefCounted.h"

#include <string>

class RenderState;
class ShaderIndex;

// A named, reference-counted list of render states, applied before drawing
// and restored after it. The shader owns its states.
class Shader : public RefCounted {
public:
    Shader();
    ~Shader() override;

    // A listed shader is found by its new name from then on.
    void setName(const std::string& n);
    const std::string& getName() const { return name; }
    void setLighting(bool on) { lighting = on; }
    bool getLighting() const { return lighting; }
    void setBlended(bool on) { blended = on; }
    bool isBlended() const { return blended; }

    // Takes ownership of the state.
    void addState(RenderState* state);

    // Applies the states in list order; restore runs in the same order.
    void apply();
    void restore();

    // False: lighting is switched off (its attributes pushed) between apply and restore.
    bool lighting = true;
    // Set by any "Blend {" block; meshes draw blended batches after opaque ones.
    bool blended = false;
    List states;

private:
    friend class ShaderIndex;

    std::string name;
    // The registry index that lists this shader, if any.
    ShaderIndex* index = nullptr;

    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
};
