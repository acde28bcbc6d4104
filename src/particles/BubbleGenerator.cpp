/*
 * Emits bubbles at the centre with a random drift plus the wind as velocity. Each update adds dt
 * times a fresh drift to the velocity and then moves the bubble by the full velocity, not scaled
 * by dt.
 */
#include "particles/BubbleGenerator.h"

#include "particles/Particle.h"
#include "particles/ParticleRandom.h"

BubbleGenerator::BubbleGenerator() : ParticleGenerator(GENERATOR_BUBBLE) {}

bool BubbleGenerator::copyTo(ParticleGenerator& target) const
{
    BubbleGenerator* other = dynamic_cast<BubbleGenerator*>(&target);
    if (!other || !ParticleGenerator::copyTo(target))
        return false;
    other->params = params;
    return true;
}

ParticleGenerator* BubbleGenerator::clone() const
{
    BubbleGenerator* copy = new BubbleGenerator;
    copyTo(*copy);
    return copy;
}

void BubbleGenerator::setParams(const BubbleParams& values)
{
    params = values;
    takeAlwaysAlive(values);
}

void BubbleGenerator::emit(Particle& p)
{
    Vector3 d = randomVector();
    d.normalize();
    emitCommon(p, params);
    p.position = params.center;
    startTail(p);
    const float w = params.windDistortFactor;
    const Vector3& wind = params.windDirection;
    // The drift direction is normalised, so its length is windDistortFactor. With factor 0 only
    // the wind remains.
    p.velocity = Vector3(w * d.x + wind.x, w * d.y + wind.y, w * d.z + wind.z);
    p.energy = 1.0f;
}

void BubbleGenerator::update(Particle& p, float dt)
{
    Vector3 d = randomVector();
    d.normalize();
    const float w = params.windDistortFactor;
    const Vector3& wind = params.windDirection;
    p.velocity.x += dt * (w * d.x + wind.x);
    p.velocity.y += dt * (w * d.y + wind.y);
    p.velocity.z += dt * (w * d.z + wind.z);
    // The old position is kept before the move.
    p.previousPosition = p.position;
    // For example, with factor 0, wind (0, −1, 0) and dt 0.1, three updates give velocity y values
    // of −0.1, −0.2 and −0.3, a total move of −0.6.
    p.position.x += p.velocity.x;
    p.position.y += p.velocity.y;
    p.position.z += p.velocity.z;
    if (params.center.distance(p.position) > params.maxDistance)
        p.life -= 2.0f * dt;
    endUpdate(p);
}

ParamKeys<BubbleParams> BubbleGenerator::keys()
{
    // Scalar keys point at float members and vector keys at Vector3 members, with the other
    // pointer null.
    static const ParamKey<BubbleParams> rows[] = {
        {"MaxDistance ", &BubbleParams::maxDistance, nullptr},
        {"WindDistortFactor ", &BubbleParams::windDistortFactor, nullptr},
        {"WindDirection ", nullptr, &BubbleParams::windDirection},
        {"Center ", nullptr, &BubbleParams::center},
    };
    return paramKeys(rows);
}
