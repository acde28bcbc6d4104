/*
 * Keeps what every generator kind shares: its type, its flags and the steps that a kind's emit and
 * update are built from. copyTo copies only the flags, and only to a target of the same type.
 */
#include "particles/ParticleGenerator.h"

#include "particles/Particle.h"
#include "particles/ParticleRandom.h"

#include <cmath>

ParticleGenerator::ParticleGenerator(int kind) : type(kind) {}

ParticleGenerator::~ParticleGenerator() = default;

bool ParticleGenerator::copyTo(ParticleGenerator& target) const
{
    if (target.type != type)
        return false;
    target.flags = flags;
    return true;
}

void ParticleGenerator::takeAlwaysAlive(const GeneratorParams& params)
{
    if (params.alwaysAlive)
        flags |= RESPAWN;
}

void ParticleGenerator::emitCommon(Particle& particle, const GeneratorParams& params)
{
    particle.life = params.lifespan;
    const float r = randomSigned();
    // r is in [-1, 1], so the factor 0.5 - r runs from -0.5 to 1.5. With mass 1 and variance 2, r
    // = -1 gives 4, r = 0.5 gives 1, and r = 1 gives 0, which the check below replaces.
    particle.mass = (0.5f - r) * params.massVariance + params.mass;
    particle.invMass = 1.0f / particle.mass;
    if (!std::isfinite(particle.invMass)) {
        // A negative zero keeps its sign: 1 / -0 is minus infinity, so the mass becomes -MIN_MASS.
        // Not-a-number has no usable sign and becomes +MIN_MASS.
        const bool negative = std::signbit(particle.mass) && !std::isnan(particle.mass);
        particle.mass = negative ? -MIN_MASS : MIN_MASS;
        particle.invMass = 1.0f / particle.mass;
    }
    particle.size = randomSigned() * params.particleSizeVariance + params.particleSize;
    particle.color[0] = params.particleColor[0];
    particle.color[1] = params.particleColor[1];
    particle.color[2] = params.particleColor[2];
    particle.color[3] = 1.0f;
    particle.force = Vector3();
    particle.flags = params.alwaysAlive ? Particle::ALWAYS_ALIVE : 0;
}

void ParticleGenerator::startTail(Particle& particle)
{
    particle.previousPosition = particle.position;
}

void ParticleGenerator::endUpdate(Particle& particle)
{
    particle.force = Vector3();
    particle.color[3] = particle.energy;
}
