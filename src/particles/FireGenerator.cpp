/*
 * Emits flames at the centre with a random velocity plus the wind. Each update moves them with
 * drift and shrinks their size and energy until one of them drops below zero.
 */
#include "particles/FireGenerator.h"

#include "particles/Particle.h"
#include "particles/ParticleRandom.h"

FireGenerator::FireGenerator() : ParticleGenerator(GENERATOR_FIRE) {}

bool FireGenerator::copyTo(ParticleGenerator& target) const
{
    FireGenerator* other = dynamic_cast<FireGenerator*>(&target);
    if (!other || !ParticleGenerator::copyTo(target))
        return false;
    other->params = params;
    return true;
}

ParticleGenerator* FireGenerator::clone() const
{
    FireGenerator* copy = new FireGenerator;
    copyTo(*copy);
    return copy;
}

void FireGenerator::setParams(const FireParams& values)
{
    params = values;
    takeAlwaysAlive(values);
}

void FireGenerator::emit(Particle& p)
{
    // Unlike the bubble's, this random vector is not normalised before it is scaled.
    const Vector3 v = randomVector();
    const float r = randomSigned();
    emitCommon(p, params);
    p.position = params.center;
    startTail(p);
    const float w = params.windDistortFactor;
    const Vector3& wind = params.windDirection;
    p.velocity = Vector3(w * v.x + wind.x, w * v.y + wind.y, w * v.z + wind.z);
    // The start energy depends on the random value drawn above.
    p.energy = 0.9f * r + 0.1f;
}

void FireGenerator::drift(Particle& p, const FireParams& params, float dt)
{
    Vector3 d = randomVector();
    d.normalize();
    // The jitter amount is drawn fresh on each call and scaled by windDistortFactor.
    const float a = (randomSigned() - 0.5f) * params.windDistortFactor;
    p.previousPosition = p.position;
    p.position.x += dt * p.velocity.x + a * d.x;
    // Height changes only through the velocity: the jitter applies to x and z alone.
    p.position.y += dt * p.velocity.y;
    p.position.z += a * d.z + dt * p.velocity.z;
}

void FireGenerator::update(Particle& p, float dt)
{
    drift(p, params, dt);
    // A negative scaleSpeed makes the particle grow, as smoke does.
    p.size -= dt * params.scaleSpeed;
    p.energy -= dt * params.energySpeed;
    p.life -= dt;
    // A negative energy or size ends the particle at once, whatever life it had left.
    if (p.energy < 0.0f || p.size < 0.0f)
        p.life = 0.0f;
    endUpdate(p);
}

ParamKeys<FireParams> FireGenerator::keys()
{
    static const ParamKey<FireParams> rows[] = {
        {"ScaleSpeed ", &FireParams::scaleSpeed, nullptr},
        {"EnergySpeed ", &FireParams::energySpeed, nullptr},
        {"WindDistortFactor ", &FireParams::windDistortFactor, nullptr},
        {"WindDirection ", nullptr, &FireParams::windDirection},
        {"Center ", nullptr, &FireParams::center},
    };
    return paramKeys(rows);
}

FireParams FireGenerator::readerDefaults()
{
    FireParams params;
    // Each read draws a new random direction.
    params.windDirection = randomVector();
    return params;
}
