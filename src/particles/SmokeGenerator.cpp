/*
 * Emits smoke from a single centre with a velocity of the wind plus a random spread, then grows,
 * drifts and fades each particle using fire's parameters and drift step.
 */
#include "particles/SmokeGenerator.h"

#include "particles/Particle.h"
#include "particles/ParticleRandom.h"

SmokeGenerator::SmokeGenerator() : ParticleGenerator(GENERATOR_SMOKE)
{
    // Starting from the reader's defaults makes a generator built in code match one read from a
    // block with no keys.
    params = readerDefaults();
}

bool SmokeGenerator::copyTo(ParticleGenerator& target) const
{
    SmokeGenerator* other = dynamic_cast<SmokeGenerator*>(&target);
    if (!other || !ParticleGenerator::copyTo(target))
        return false;
    other->params = params;
    return true;
}

ParticleGenerator* SmokeGenerator::clone() const
{
    SmokeGenerator* copy = new SmokeGenerator;
    copyTo(*copy);
    return copy;
}

void SmokeGenerator::setParams(const FireParams& values)
{
    params = values;
    takeAlwaysAlive(values);
}

void SmokeGenerator::emit(Particle& p)
{
    Vector3 d = randomVector();
    d.normalize();
    const float a = randomSigned();
    emitCommon(p, params);
    const float r = randomSigned();
    p.position = params.center;
    startTail(p);
    // The spread is a random unit direction scaled by a·WindDistortFactor, which the defaults set
    // to zero, leaving only the wind.
    const float w = a * params.windDistortFactor;
    const Vector3& wind = params.windDirection;
    p.velocity = Vector3(w * d.x + wind.x, w * d.y + wind.y, w * d.z + wind.z);
    p.energy = 0.9f * r + 0.1f;
}

void SmokeGenerator::update(Particle& p, float dt)
{
    p.size += dt * params.scaleSpeed;
    FireGenerator::drift(p, params, dt);
    p.energy -= dt * params.energySpeed;
    p.life -= dt;
    // Negative energy or size ends the particle at once, besides its life running out.
    if (p.energy < 0.0f || p.size < 0.0f)
        p.life = 0.0f;
    endUpdate(p);
}

FireParams SmokeGenerator::readerDefaults()
{
    FireParams params;
    params.scaleSpeed = 1.0f;
    params.windDistortFactor = 0.0f;
    return params;
}
