#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"
#include "render/Ref.h"

class Mesh;

// A tube mesh built once and deformed every frame: two travelling sine
// waves and a wave around a moving centre modulate its radius, it twists
// along its length and its texture scrolls. Drawn with one shader and the
// current matrices; the depth buffer is cleared afterwards.
class TunnelEffect : public Effect {
public:
    // Sides above this are refused at init (the mesh is A × R vertices).
    static constexpr int MAX_SIDE = 1024;

    TunnelEffect();
    ~TunnelEffect() override;

    bool write(std::ostream& out, int indent) const override;
    bool init() override;
    bool release() override;
    void update(float time) override;
    KeptState keepState() override;
    void render() override;

    // A non-null handle replaces the held shader.
    void setShader(const Ref& handle);
    const Ref& getShader() const { return shader; }
    const Mesh* getMesh() const { return mesh; }

    int around = 64;
    int rings = 64;
    float length = 100;
    float speed = 1;
    float linear[4] = {60, 4, 27, 0.5f};
    float circular[3] = {35, 11, 0.5f};
    float tunnelParams[6] = {0.1f, 0.4f, 0.5f, 0.6f, 0, 0};

private:
    float lastTime = 0;
    Mesh* mesh = nullptr;
    Ref shader;
};

// Reads "Tunnel {" blocks; an unknown line throws.
class TunnelEffectLoader : public EffectLoader {
public:
    TunnelEffectLoader() : EffectLoader("Tunnel") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
