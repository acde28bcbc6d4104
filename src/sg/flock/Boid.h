#pragma once

#include "math/Vector3.h"

#include <istream>
#include <ostream>

namespace SG {

class FlockSystem;

// One member of a flock: where it is, how it moves and what it saw in its
// last update. Boids of a flock are chained by prev and next.
struct Boid {
    static constexpr float NONE_DISTANCE = 1000000.0f;

    // Moves one frame: the flocking rules, the speed limits, the
    // orientation and the walls of the system's limit box.
    void update(FlockSystem& system, int flockIndex);
    bool write(std::ostream& out, int indent) const;
    // Fills the boid from a "Boid {" block; throws on an unknown line.
    void read(std::istream& in);

    Vector3 separation(const FlockSystem& system) const;
    Vector3 alignment(const FlockSystem& system) const;
    Vector3 cohesion(const FlockSystem& system, const Vector3& mateCentre) const;
    Vector3 avoidance(const FlockSystem& system) const;
    Vector3 cruising(const FlockSystem& system) const;
    // Pitch, yaw and roll in degrees from the velocity and its change; a
    // boid that does not move keeps the orientation it had.
    void computeOrientation(const FlockSystem& system);

    int boidID = 0;
    float perceptionRange = 30.0f;
    Vector3 position;
    Vector3 velocity;
    Vector3 orientation;
    float speed = 0.0f;
    int mateCount = 0;
    int enemyCount = 0;
    Boid* nearestMate = nullptr;
    Boid* nearestEnemy = nullptr;
    float nearestMateDistance = NONE_DISTANCE;
    float nearestEnemyDistance = NONE_DISTANCE;
    Vector3 oldPosition;
    Vector3 oldVelocity;
    Boid* prev = nullptr;
    Boid* next = nullptr;
};

} // namespace SG
