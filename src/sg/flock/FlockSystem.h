#pragma once

#include "math/Vector3.h"
#include "sg/Group.h"

#include <istream>
#include <vector>


namespace SG {

struct Boid;
struct Flock;
class NodeReader;

// A node that animates flocks of boids inside a limit box: each frame every
// boid steers by separation, alignment and cohesion with its flockmates,
// flight from other flocks and cruising towards a desired speed, then
// bounces off the walls. Motion is per frame; the show time is not used.
class FlockSystem : public Group {
public:
    // A flock count above 0 makes room for that many flocks.
    FlockSystem(int systemID, int flockCount);
    // Deletes the flocks and their boids.
    ~FlockSystem() override;

    // Parameters, limits and counter; each flock copied with boids of a
    // random start of their own.
    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    KeptState keepState() override;
    void draw() override;

    // Reads a "FlockSystem {" block; throws on a malformed one.
    static Group* read(NodeReader& loader, std::istream& in);

    void setMaxSpeed(float v) { maxSpeed = v; }
    void setDesiredSpeed(float v) { desiredSpeed = v; }
    void setMinUrgency(float v) { minUrgency = v; }
    void setMaxUrgency(float v) { maxUrgency = v; }
    void setMaxChange(float v) { maxChange = v; }
    void setKeepAwayDistance(float v) { keepAwayDistance = v; }
    void setSeparationDistance(float v) { separationDistance = v; }
    void setGravity(float v) { gravity = v; }
    void setDefaultPerceptionRange(float v) { defaultPerceptionRange = v; }
    // The box the boids bounce in; also the node's bounds.
    void setLimits(const Vector3& minimum, const Vector3& maximum);
    // Takes effect only while the counter is not above 0.
    void setNumBoids(int n);
    // Grows the room for flocks; a smaller request changes nothing.
    void reserveFlocks(int n);
    // A new flock whose FlockID is its place; null when there is no room.
    Flock* addFlock();
    Flock* getFlock(int index) const;
    int flockCount() const { return int(flocks.size()); }
    int getFlockCapacity() const { return flockCapacity; }
    // A boid of random place and heading inside the limits, appended to the flock.
    Boid* spawnBoid(Flock& flock);

    float maxSpeed = 1.0f;
    float desiredSpeed = 0.5f;
    float minUrgency = 0.05f;
    float maxUrgency = 0.1f;
    float maxChange = 0.1f;
    float keepAwayDistance = 6.0f;
    float separationDistance = 2.0f;
    float gravity = 9.81f;
    float defaultPerceptionRange = 30.0f;
    Vector3 limitsMin{-1.0f, -1.0f, -1.0f};
    Vector3 limitsMax{1.0f, 1.0f, 1.0f};
    int systemID;
    int numBoids = 0;

private:
    std::vector<Flock*> flocks;
    int flockCapacity = 0;
};

} // namespace SG
