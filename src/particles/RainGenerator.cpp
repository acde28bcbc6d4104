/*
 * Spawns drops across an area at a fixed height and moves them by velocity, wind and a random
 * jitter until they drop below the bottom height; life is never counted down, only zeroed.
 */
#include "particles/RainGenerator.h"

#include "particles/Particle.h"
#include "particles/ParticleRandom.h"

RainGenerator::RainGenerator() : ParticleGenerator(GENERATOR_RAIN) {}

bool RainGenerator::copyTo(ParticleGenerator& target) const
{
    RainGenerator* other = dynamic_cast<RainGenerator*>(&target);
    if (!other || !ParticleGenerator::copyTo(target))
        return false;
    other->params = params;
    return true;
}

ParticleGenerator* RainGenerator::clone() const
{
    RainGenerator* copy = new RainGenerator;
    copyTo(*copy);
    return copy;
}

void RainGenerator::setParams(const RainParams& values)
{
    params = values;
    takeAlwaysAlive(values);
}

void RainGenerator::emit(Particle& p)
{
    // a and c place the drop on the x and z axes; e sets its vertical speed.
    const float a = randomSigned();
    const float c = randomSigned();
    const float e = randomSigned();
    emitCommon(p, params);
    // (2c - 1) of a value in [-1, 1]: the area spans -3 Radius to Radius.
    p.position = Vector3((2.0f * c - 1.0f) * params.radius, params.top, (2.0f * a - 1.0f) * params.radius);
    startTail(p);
    // With e at 1 and Speed 9.81 the vertical speed is -0.1 - 9.71 = -9.81.
    p.velocity = Vector3(0.0f, -0.1f - e * (params.speed - 0.1f), 0.0f);
    p.energy = 1.0f;
}

void RainGenerator::update(Particle& p, float dt)
{
    Vector3 d = randomVector();
    d.normalize();
    const float a = (2.0f * randomSigned() - 1.0f) * params.windDistortFactor;
    const Vector3& wind = params.windDirection;
    // The old position is kept as the tail that the stretched quads draw from.
    p.previousPosition = p.position;
    // The jitter a·d is added once per update, not scaled by dt, and only to x and z.
    p.position.x += dt * wind.x + dt * p.velocity.x + a * d.x;
    p.position.y += dt * p.velocity.y + dt * wind.y;
    p.position.z += a * d.z + dt * p.velocity.z + dt * wind.z;
    if (p.energy < 0.0f || p.size < 0.0f || p.position.y < params.bottom)
        p.life = 0.0f;
    endUpdate(p);
}

ParamKeys<RainParams> RainGenerator::keys()
{
    static const ParamKey<RainParams> rows[] = {
        {"Radius ", &RainParams::radius, nullptr},
        {"Top ", &RainParams::top, nullptr},
        {"Bottom ", &RainParams::bottom, nullptr},
        {"Speed ", &RainParams::speed, nullptr},
        {"WindDistortFactor ", &RainParams::windDistortFactor, nullptr},
        {"WindDirection ", nullptr, &RainParams::windDirection},
    };
    // Rows are read and written in this order; each binds a key to either a float member or a
    // vector member.
    return paramKeys(rows);
}
