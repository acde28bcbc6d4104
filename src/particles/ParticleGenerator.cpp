#include "particles/ParticleGenerator.h"

#include "particles/Particle.h"
#include "particles/ParticleRandom.h"

#include <cfloat>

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
    particle.mass = (0.5f - r) * params.massVariance + params.mass;
    // A mass of 0 counts as the smallest positive one, so its inverse is finite.
    if (particle.mass == 0.0f)
        particle.mass = FLT_MIN;
    particle.invMass = 1.0f / particle.mass;
    particle.size = randomSigned() * params.particleSizeVariance + params.particleSize;
    particle.color[0] = params.particleColor[0];
    particle.color[1] = params.particleColor[1];
    particle.color[2] = params.particleColor[2];
    particle.color[3] = 1.0f;
    particle.force = Vector3();
    particle.flags = params.alwaysAlive ? Particle::ALWAYS_ALIVE : 0;
}

void ParticleGenerator::endUpdate(Particle& particle)
{
    particle.force = Vector3();
    particle.color[3] = particle.energy;
}
