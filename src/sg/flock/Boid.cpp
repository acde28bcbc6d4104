/*
 * Moves one boid a frame by its steering rules, and reads and writes its script block. update
 * first moves the boid by its velocity, then scans its own flock (the one at flockIndex in the
 * system) for mates and every other flock for enemies. It keeps the nearest of each, and their
 * distances, in the boid's fields. The steering methods read those fields, so they mean something
 * only after that scan. Their sum is capped by the system's maxChange and added to the velocity.
 * The new velocity then sets the orientation, and the system's limit box turns the boid back at
 * its walls.
 */
#include "sg/flock/Boid.h"

#include "core/KeyNumbers.h"
#include "core/Random.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "sg/NodeReader.h"
#include "sg/flock/Flock.h"
#include "sg/flock/FlockSystem.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace SG {

namespace {

const float DEGREES = 57.29578f;
// The roll's offset, as the flocks were tuned with it.
const float ROLL_OFFSET = 0.63661975f;

Vector3 scaled(Vector3 v, float f)
{
    return Vector3(v.x * f, v.y * f, v.z * f);
}

Vector3 added(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3 unit(Vector3 v)
{
    return v.normalize();
}

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Example: clampTo(2.5, 0.05, 0.1) gives 0.1, and clampTo(0.01, 0.05, 0.1) gives 0.05.
float clampTo(float v, float low, float high)
{
    // A NaN takes the lower bound.
    return std::fmin(std::fmax(v, low), high);
}

// Zero gives zero, so cruising adds no nudge to a boid at exactly the desired speed.
float sign(float v)
{
    return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f;
}

void writeVector(std::ostream& out, int indent, const char* key, const Vector3& v)
{
    writeIndent(out, indent);
    out << key << '\t' << v.x << ' ' << v.y << ' ' << v.z << '\n';
}

} // namespace

void Boid::update(FlockSystem& system, int flockIndex)
{
    // The old position is kept before moving, and the distances below are measured from the new
    // position.
    oldPosition = position;
    position = added(position, velocity);

    // Flockmates in sight: the nearest, and the centre of all of them.
    mateCount = 0;
    // Reset every frame, so a boid that sees no one keeps no nearest mate from an earlier frame;
    // the steering methods test nearestMate.
    nearestMate = nullptr;
    nearestMateDistance = NONE_DISTANCE;
    Vector3 mateSum;
    Flock* own = system.getFlock(flockIndex);
    // A flock index that names no flock leaves the boid with no mates.
    for (Boid* q = own ? own->boids : nullptr; q; q = q->next) {
        if (q == this)
            continue;
        float d = position.distance(q->position);
        // Only boids nearer than the system's default perception range count; the boid's own
        // perceptionRange field is not used here.
        if (d < system.defaultPerceptionRange && d < 999999.0f) {
            ++mateCount;
            mateSum = added(mateSum, q->position);
            if (d < nearestMateDistance) {
                nearestMateDistance = d;
                nearestMate = q;
            }
        }
    }
    Vector3 acc;
    // Without mates the three flocking rules are skipped, which also keeps the sum from being
    // divided by a zero count.
    if (mateCount > 0) {
        acc = added(acc, separation(system));
        acc = added(acc, alignment(system));
        // The sum over the count is the mates' centre: mates at x = 2 and x = 6 give a centre at x
        // = 4.
        acc = added(acc, cohesion(system, scaled(mateSum, 1.0f / float(mateCount))));
    }

    enemyCount = 0;
    nearestEnemy = nullptr;
    nearestEnemyDistance = NONE_DISTANCE;
    // Every flock but its own is an enemy flock; getFlock is never null for an index below
    // flockCount.
    for (int f = 0; f < system.flockCount(); ++f) {
        if (f == flockIndex)
            continue;
        for (Boid* q = system.getFlock(f)->boids; q; q = q->next) {
            float d = position.distance(q->position);
            if (d < system.defaultPerceptionRange && d < 999999.0f) {
                ++enemyCount;
                if (d < nearestEnemyDistance) {
                    nearestEnemyDistance = d;
                    nearestEnemy = q;
                }
            }
        }
    }
    acc = added(acc, avoidance(system));
    acc = added(acc, cruising(system));
    // With maxChange 0.5, an acceleration of length 2 keeps its direction and is cut to length
    // 0.5.
    if (acc.length() > system.maxChange)
        acc = scaled(unit(acc), system.maxChange);

    // computeOrientation reads the change from oldVelocity to the new velocity.
    oldVelocity = velocity;
    velocity = added(velocity, acc);
    // Only the vertical part is damped each frame: a climb of 1 becomes 0.3.
    velocity.y *= 0.3f;
    speed = velocity.length();
    if (speed > system.maxSpeed) {
        velocity = scaled(unit(velocity), system.maxSpeed);
        speed = system.maxSpeed;
    }
    // The orientation is set before the walls, so a bounce's reversed velocity shows from the next
    // frame on.
    computeOrientation(system);

    float* p[3] = {&position.x, &position.y, &position.z};
    float* v[3] = {&velocity.x, &velocity.y, &velocity.z};
    const float low[3] = {system.limitsMin.x, system.limitsMin.y, system.limitsMin.z};
    const float high[3] = {system.limitsMax.x, system.limitsMax.y, system.limitsMax.z};
    // Each axis is clamped on its own: with a low x wall at -200, a boid at x = -210 is put at
    // -200 and its x velocity flips sign.
    for (int i = 0; i < 3; ++i) {
        if (*p[i] < low[i]) {
            *p[i] = low[i];
            *v[i] = -*v[i];
        } else if (*p[i] > high[i]) {
            *p[i] = high[i];
            *v[i] = -*v[i];
        }
    }
}

Vector3 Boid::separation(const FlockSystem& system) const
{
    // There is no push without a mate, or when the mate sits exactly at the separation distance.
    if (!nearestMate || nearestMateDistance == system.separationDistance)
        return Vector3();
    float ratio = clampTo(nearestMateDistance / system.separationDistance, system.minUrgency, system.maxChange);
    Vector3 away = unit(position.subtract(nearestMate->position));
    return scaled(away, nearestMateDistance < system.separationDistance ? -ratio : ratio);
}

Vector3 Boid::alignment(const FlockSystem& system) const
{
    // Only the nearest mate's heading is followed, at the minUrgency strength.
    return nearestMate ? scaled(unit(nearestMate->velocity), system.minUrgency) : Vector3();
}

Vector3 Boid::cohesion(const FlockSystem& system, const Vector3& mateCentre) const
{
    // Pulls toward the mates' centre at the minUrgency strength.
    return scaled(unit(mateCentre.subtract(position)), system.minUrgency);
}

// When an enemy is in sight beyond keepAwayDistance, this returns the whole offset from it,
// unscaled; update caps the total later.
Vector3 Boid::avoidance(const FlockSystem& system) const
{
    if (nearestEnemy && nearestEnemyDistance > system.keepAwayDistance)
        return position.subtract(nearestEnemy->position);
    return Vector3();
}

Vector3 Boid::cruising(const FlockSystem& system) const
{
    // Example: speed 3, desired 2 and max 4 give s = 0.25. Too fast makes the result point against
    // the velocity, and too slow makes it point along it.
    float s = (speed - system.desiredSpeed) / system.maxSpeed;
    float strength = clampTo(std::fabs(s), system.minUrgency, system.maxUrgency);
    Vector3 v = velocity;
    float nudge = system.minUrgency * sign(s);
    // The nudge goes to x in 45% of cases, to z in 45% and to y in 10%.
    float r = random0To1();
    if (r < 0.45f)
        v.x += nudge;
    else if (r < 0.9f)
        v.z += nudge;
    else
        v.y += nudge;
    return scaled(unit(v), s > 0.0f ? -strength : strength);
}

void Boid::computeOrientation(const FlockSystem& system)
{
    const Vector3& v = velocity;
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
        return;
    Vector3 change = velocity.subtract(oldVelocity);
    // The pitch is the negated angle of the velocity above the horizontal. The yaw comes from x
    // and z, so a heading along +z has yaw 0.
    orientation.x = -std::atan(v.y / std::sqrt(v.x * v.x + v.z * v.z)) * DEGREES;
    orientation.y = std::atan2(v.x, v.z) * DEGREES;
    // This is the part of the velocity change that is perpendicular to the velocity; b measures
    // that sideways turn, and the roll is zero when b is exactly zero.
    Vector3 lateral = unit(v.cross(change).cross(v));
    float b = dot(change, lateral);
    orientation.z = b != 0.0f ? (ROLL_OFFSET - std::atan2(system.gravity, b)) * DEGREES : 0.0f;
}

bool Boid::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Boid {\n";
    writeIndent(out, indent + 1);
    out << "BoidID\t" << boidID << '\n';
    writeIndent(out, indent + 1);
    out << "PerceptionRange\t" << perceptionRange << '\n';
    writeVector(out, indent + 1, "Position", position);
    writeVector(out, indent + 1, "Velocity", velocity);
    writeVector(out, indent + 1, "Orientation", orientation);
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

void Boid::read(std::istream& in)
{
    auto vector = [](const std::string& line, Vector3& v) {
        float three[3] = {0.0f, 0.0f, 0.0f};
        readKeyFloats(line, three, 3);
        v = Vector3(three[0], three[1], three[2]);
    };
    std::string line;
    while (nextLine(in, line)) {
        // Each key ends in a space and is matched anywhere in the line; the keys are tested before
        // "}", so a key line is never taken as the block's end.
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        if (has("BoidID ")) {
            readKeyInt(line, boidID);
        } else if (has("PerceptionRange ")) {
            // The range is set to 1 before its line is read.
            perceptionRange = 1.0f;
            readKeyFloats(line, &perceptionRange, 1);
        } else if (has("Position ")) {
            vector(line, position);
        } else if (has("Velocity ")) {
            vector(line, velocity);
        } else if (has("Orientation ")) {
            vector(line, orientation);
        } else if (has("}")) {
            break;
        } else {
            throw std::runtime_error("Unknown Boid token: " + line);
        }
    }
}

} // namespace SG
