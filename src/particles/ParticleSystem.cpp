/*
 * Runs a fixed pool of particles. setup fills it once with dead particles. update applies every
 * force to the whole pool, then walks the pool once to move the living particles and re-emit dead
 * ones from a spawn budget. render draws the living ones between one renderer begin and end. The
 * system owns its forces, envelope, generator and renderer; copies get the configuration, not the
 * particles. keepState captures the moving state in a closure that later writes it back.
 */
#include "particles/ParticleSystem.h"

#include "anim/Envelope.h"
#include "particles/ParticleForce.h"
#include "particles/ParticleGenerator.h"
#include "particles/ParticleRenderer.h"
#include "particles/ParticleSystemLoader.h"

#include <cmath>

ParticleSystem::ParticleSystem()
{
    // Bounds start cleared; the first update with a pool replaces them from slot 0.
    bounds.clear();
}

ParticleSystem::~ParticleSystem()
{
    // The list holds untyped values, so each force is cast back and deleted before freeNodes
    // releases the nodes.
    for (ListNode* node = forces.last; node; node = node->prev)
        delete static_cast<ParticleForce*>(node->value);
    forces.freeNodes();
    delete spawnRateEnvelope;
    delete generator;
    delete renderer;
}

void ParticleSystem::setSpawnRateEnvelope(Envelope* envelope)
{
    // Setting the current envelope again must not delete it.
    if (envelope == spawnRateEnvelope)
        return;
    delete spawnRateEnvelope;
    spawnRateEnvelope = envelope;
}

void ParticleSystem::addForce(ParticleForce* force)
{
    if (force)
        forces.pushBack(force);
}

bool ParticleSystem::setup(int max, float rate, ParticleGenerator* source, ParticleRenderer* drawer)
{
    // A capacity above zero marks a pool set up already, so such a call changes nothing.
    if (max <= 0 || !source || !drawer || particles.getCapacity() > 0)
        return false;
    if (!particles.reserve(max))
        return false;
    spawnRate = rate;
    spawnAccumulator = 0.0f;
    delete generator;
    delete renderer;
    generator = source;
    renderer = drawer;
    for (int i = 0; i < max; ++i) {
        // Each slot gets a full emission so every field is valid, then life 0 marks it dead; a
        // later update re-emits it once the budget or always-alive allows.
        Particle particle;
        generator->emit(particle);
        particle.life = 0.0f;
        particles.add(particle);
    }
    return true;
}

void ParticleSystem::update(float dt)
{
    // Without a generator nothing happens, not even the clock advancing.
    if (!generator)
        return;
    time += dt;
    // An envelope overrides the rate on every step, evaluated at the clock after dt is added.
    if (spawnRateEnvelope)
        spawnRate = spawnRateEnvelope->evaluate(time);

    const int count = particles.getCount();
    // Every force runs over the whole pool, dead slots included, before any particle moves, so
    // each move sees the force summed from all of them.
    for (ListNode* node = forces.first; node; node = node->next) {
        ParticleForce* force = static_cast<ParticleForce*>(node->value);
        for (int i = 0; i < count; ++i)
            force->apply(particles[i], dt);
    }

    // Without Respawn the budget is dropped every step, so only always-alive particles come back.
    if (generator->hasFlag(ParticleGenerator::RESPAWN))
        spawnAccumulator += dt * spawnRate;
    else
        spawnAccumulator = 0.0f;
    // A long step (a node enabled after a pause, a seek) spawns at most the
    // whole pool, and carries no more than that.
    const float capacity = float(particles.getCapacity());
    // A NaN budget fails every comparison and would never be clamped, so it is zeroed first.
    if (std::isnan(spawnAccumulator))
        spawnAccumulator = 0.0f;
    else if (spawnAccumulator > capacity)
        spawnAccumulator = capacity;

    // Bounds restart at slot 0's position from before this step, even if that slot is dead, then
    // grow over every moved or emitted particle.
    if (count > 0)
        bounds.set(particles[0].position, particles[0].position);

    // Only whole particles spawn: a budget of 2.7 lets two dead slots re-emit and leaves 0.7 for
    // the next step. An always-alive re-emission also costs 1, which can take the budget below
    // zero.
    int n = spawnAccumulator > 0.0f ? int(spawnAccumulator) : 0;
    for (int i = 0; i < count; ++i) {
        Particle& p = particles[i];
        if (p.life > 0.0f) {
            generator->update(p, dt);
            bounds.extend(p.position);
        } else if (n > 0 || (p.flags & Particle::ALWAYS_ALIVE)) {
            generator->emit(p);
            bounds.extend(p.position);
            spawnAccumulator -= 1.0f;
            --n;
        }
    }
}

void ParticleSystem::render(Camera* camera)
{
    const int count = particles.getCount();
    // An empty pool skips begin and end entirely, shader included.
    if (!renderer || count == 0)
        return;
    renderer->begin(camera);
    for (int i = 0; i < count; ++i)
        if (particles[i].life > 0.0f)
            renderer->draw(particles[i]);
    renderer->end();
}

// Forces are appended to the target's list, so any forces it already had stay in front of these. A
// null envelope deletes the target's own envelope.
void ParticleSystem::copyTo(ParticleSystem& target) const
{
    target.setName(name);
    target.time = time;
    target.setSpawnRateEnvelope(spawnRateEnvelope ? spawnRateEnvelope->clone() : nullptr);
    target.spawnRate = spawnRate;
    target.spawnAccumulator = spawnAccumulator;
    target.particles.reserve(particles.getCapacity());
    for (ListNode* node = forces.first; node; node = node->next)
        target.addForce(static_cast<ParticleForce*>(node->value)->clone());
    // A source without a generator or renderer leaves the target's in place.
    if (generator) {
        delete target.generator;
        target.generator = generator->clone();
    }
    if (renderer) {
        delete target.renderer;
        target.renderer = renderer->clone();
    }
    target.bounds = bounds;
}

KeptState ParticleSystem::keepState()
{
    struct Kept {
        float time, spawnAccumulator;
        std::vector<Particle> particles;
        BoundingBox bounds;
        uint16_t generatorFlags;
    };
    // The particles up to the current count are copied into a vector held in the closure, so later
    // updates do not change what gets restored.
    Kept kept{time, spawnAccumulator, std::vector<Particle>(particles.data(), particles.data() + particles.getCount()),
              bounds, generator ? generator->getFlags() : uint16_t(0)};
    // The closure holds this, so it must not run after the system is deleted. It empties the pool
    // and refills it in the kept order.
    return [this, kept] {
        time = kept.time;
        spawnAccumulator = kept.spawnAccumulator;
        particles.resetCount();
        for (const Particle& particle : kept.particles)
            particles.add(particle);
        bounds = kept.bounds;
        // Flags are restored only if a generator exists when the closure runs.
        if (generator)
            generator->setFlags(kept.generatorFlags);
    };
}

ParticleSystem* ParticleSystem::clone() const
{
    ParticleSystem* copy = new ParticleSystem;
    copyTo(*copy);
    return copy;
}

bool ParticleSystem::write(std::ostream& out) const
{
    return ParticleSystemLoader::write(out, *this);
}
