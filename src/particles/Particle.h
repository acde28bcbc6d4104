#pragma once

#include "math/Vector3.h"

#include <cstdint>

// One particle of a system's pool, held by value. It is alive while life > 0.
struct Particle {
    // Re-emitted as soon as it dies, whatever the spawn budget.
    static constexpr uint32_t ALWAYS_ALIVE = 4;

    uint32_t flags = 0;
    // Copied into the colour's alpha by every generator update.
    float energy = 1.0f;
    float mass = 1.0f;
    float invMass = 1.0f;
    // Half the edge of a quad.
    float size = 1.0f;
    // Remaining seconds.
    float life = 0.0f;
    Vector3 position;
    // Where the last generator update started: the tail of lines and stretched quads.
    Vector3 previousPosition;
    Vector3 velocity;
    // Summed by the forces during an update, cleared by the generator's update.
    Vector3 force;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
