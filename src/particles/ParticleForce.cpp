/*
 * Defines the force base's destructor and the guard that turns a zero bounciness into FLT_MIN.
 */
#include "particles/ParticleForce.h"

#include <cfloat>

ParticleForce::~ParticleForce() = default;

float divisibleBounciness(float bounciness)
{
    return bounciness == 0.0f ? FLT_MIN : bounciness;
}
