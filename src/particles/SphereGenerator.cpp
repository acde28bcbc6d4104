/*
 * Throws particles outwards from points on a sphere's surface, each along its own radial
 * direction, then moves, grows and ages them; setParams picks burst or respawn mode from
 * AlwaysAlive.
 */
#include "particles/SphereGenerator.h"

#include "particles/Particle.h"
#include "particles/ParticleRandom.h"

SphereGenerator::SphereGenerator() : ParticleGenerator(GENERATOR_SPHERE) {}

bool SphereGenerator::copyTo(ParticleGenerator& target) const
{
    SphereGenerator* other = dynamic_cast<SphereGenerator*>(&target);
    if (!other || !ParticleGenerator::copyTo(target))
        return false;
    other->params = params;
    return true;
}

ParticleGenerator* SphereGenerator::clone() const
{
    SphereGenerator* copy = new SphereGenerator;
    copyTo(*copy);
    return copy;
}

void SphereGenerator::setParams(const SphereParams& values)
{
    params = values;
    // Flags are only ORed in, so calling again with the other AlwaysAlive leaves both Respawn and
    // Burst set.
    flags |= values.alwaysAlive ? RESPAWN : BURST;
}

void SphereGenerator::emit(Particle& p)
{
    Vector3 d = randomVector();
    d.normalize();
    const float s = randomSigned();
    emitCommon(p, params);
    const float r = randomSigned();
    const Vector3& c = params.center;
    const float radius = params.radius;
    // d is a unit vector, so the particle starts exactly Radius from the centre and leaves along
    // d.
    p.position = Vector3(c.x + radius * d.x, c.y + radius * d.y, c.z + radius * d.z);
    startTail(p);
    // The factor 0.5·s + 1 spans 0.5 to 1.5: SpeedFactor 0.2 and Speed 0.1 give speeds from 0.2 to
    // 0.4.
    const float speed = (0.5f * s + 1.0f) * params.speedFactor + params.speed;
    p.velocity = Vector3(speed * d.x, speed * d.y, speed * d.z);
    // Energy starts between 0.5 and 1.5.
    p.energy = 0.5f * r + 1.0f;
}

void SphereGenerator::update(Particle& p, float dt)
{
    p.size += dt * params.scaleSpeed;
    p.previousPosition = p.position;
    p.position.x += dt * p.velocity.x;
    p.position.y += dt * p.velocity.y;
    p.position.z += dt * p.velocity.z;
    p.life -= dt;
    p.energy -= dt * params.energySpeed;
    if (p.energy < 0.0f || p.size < 0.0f)
        p.life = 0.0f;
    endUpdate(p);
}

ParamKeys<SphereParams> SphereGenerator::keys()
{
    static const ParamKey<SphereParams> rows[] = {
        {"ScaleSpeed ", &SphereParams::scaleSpeed, nullptr},
        {"EnergySpeed ", &SphereParams::energySpeed, nullptr},
        {"Radius ", &SphereParams::radius, nullptr},
        {"SpeedFactor ", &SphereParams::speedFactor, nullptr},
        {"Speed ", &SphereParams::speed, nullptr},
        {"Center ", nullptr, &SphereParams::center},
    };
    return paramKeys(rows);
}

SphereParams SphereGenerator::readerDefaults()
{
    SphereParams params;
    // Speed falls between -0.8 and 1.0 and SpeedFactor between -0.15 and 0.35.
    params.speed = randomSigned() * 0.9f + 0.1f;
    params.speedFactor = randomSigned() * 0.25f + 0.1f;
    return params;
}
