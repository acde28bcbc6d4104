#pragma once

#include <cstdint>

struct Particle;

// The kinds of generator, as the block's "Type" names them.
enum GeneratorType {
    GENERATOR_BUBBLE = 1,
    GENERATOR_FIRE = 2,
    GENERATOR_RAIN = 3,
    GENERATOR_SMOKE = 4,
    GENERATOR_SPHERE = 5,
};

// The parameters every generator kind starts with; each kind's record
// derives from it and adds its own.
struct GeneratorParams {
    // Emitted particles are always alive; also sets Respawn.
    bool alwaysAlive = false;
    float lifespan = 1.0f;
    float mass = 1.0f;
    float massVariance = 0.0f;
    float particleSize = 1.0f;
    float particleSizeVariance = 0.0f;
    float particleColor[3] = {1.0f, 1.0f, 1.0f};
};

// Gives a particle its start state and moves it while it lives.
class ParticleGenerator {
public:
    // Stored only.
    static constexpr uint16_t BURST = 1;
    // The system collects a spawn budget and re-emits dead particles with it.
    static constexpr uint16_t RESPAWN = 2;
    // The mass an emission gives, with the drawn mass's sign, where the
    // drawn one has no finite inverse (0, a denormal whose inverse
    // overflows, not a number): a force then moves it, finitely.
    static constexpr float MIN_MASS = 1e-3f;

    explicit ParticleGenerator(int type);
    virtual ~ParticleGenerator();
    ParticleGenerator(const ParticleGenerator&) = delete;
    ParticleGenerator& operator=(const ParticleGenerator&) = delete;

    // Type, flags and parameters; false when the target is another kind.
    virtual bool copyTo(ParticleGenerator& target) const;
    virtual ParticleGenerator* clone() const = 0;
    virtual void emit(Particle& particle) = 0;
    virtual void update(Particle& particle, float dt) = 0;

    // The parameters shared by every kind.
    virtual const GeneratorParams& commonParams() const = 0;

    int getType() const { return type; }
    uint16_t getFlags() const { return flags; }
    void setFlags(uint16_t value) { flags = value; }
    bool hasFlag(uint16_t mask) const { return (flags & mask) != 0; }

protected:
    // Respawn when the parameters ask for always-alive particles.
    void takeAlwaysAlive(const GeneratorParams& params);
    // The start state every kind shares: life, mass (drawn first; MIN_MASS
    // where it has no finite inverse) and size (drawn second), colour,
    // force and flags.
    static void emitCommon(Particle& particle, const GeneratorParams& params);
    // The alpha from the energy and the force cleared, ending every update.
    static void endUpdate(Particle& particle);
    // A new particle's tail starts where it is born, not where it last died.
    static void startTail(Particle& particle);

    int type;
    uint16_t flags = 0;
};
