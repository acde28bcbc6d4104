#pragma once

#include "core/KeptState.h"
#include "core/List.h"
#include "math/BoundingBox.h"
#include "mesh/DynArray.h"
#include "particles/NamedBase.h"
#include "particles/Particle.h"

#include <ostream>

class Camera;
class Envelope;
class ParticleForce;
class ParticleGenerator;
class ParticleRenderer;

// A fixed pool of particles that one generator emits and moves, a list of
// forces pushes and one renderer draws, on its own clock: the sum of the
// time steps passed to update.
class ParticleSystem : public NamedBase {
public:
    ParticleSystem();
    // Deletes the forces, the envelope, the generator and the renderer.
    ~ParticleSystem() override;

    // Name, clock, envelope, spawn state, forces, generator, renderer and
    // bounds; the target's pool gets the capacity but no particles.
    virtual void copyTo(ParticleSystem& target) const;
    virtual ParticleSystem* clone() const;
    // One step of dt seconds: forces, spawn budget, emission and moves.
    virtual void update(float dt);
    // Draws the living particles.
    virtual void render(Camera* camera);

    // The "ParticleSystem {" block.
    bool write(std::ostream& out) const;

    // Each takes ownership.
    void setSpawnRateEnvelope(Envelope* envelope);
    void addForce(ParticleForce* force);
    // Fills the pool with max dead particles of a first emission and takes
    // the generator and the renderer. False (nothing taken, nothing
    // changed) when max <= 0, either object is missing, or the pool was
    // set up already or cannot be allocated.
    bool setup(int max, float spawnRate, ParticleGenerator* generator, ParticleRenderer* renderer);

    int getCapacity() const { return particles.getCapacity(); }
    float getSpawnRate() const { return spawnRate; }
    const Envelope* getSpawnRateEnvelope() const { return spawnRateEnvelope; }
    // What puts the particles, the clock, the spawn budget, the bounds and
    // the generator's flags back as they are now.
    KeptState keepState();

    const List& getForces() const { return forces; }
    ParticleGenerator* getGenerator() const { return generator; }
    ParticleRenderer* getRenderer() const { return renderer; }
    const BoundingBox& getBounds() const { return bounds; }

    float time = 0.0f;
    Envelope* spawnRateEnvelope = nullptr;
    float spawnRate = 0.0f;
    // May go negative: always-alive particles re-emit beyond the budget.
    float spawnAccumulator = 0.0f;
    DynArray<Particle> particles;
    List forces; // owned ParticleForce
    ParticleGenerator* generator = nullptr;
    ParticleRenderer* renderer = nullptr;
    BoundingBox bounds;
};
