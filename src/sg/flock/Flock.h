#pragma once

#include <istream>
#include <ostream>

class Mesh;

namespace SG {

struct Boid;
class FlockSystem;

// A list of boids drawn with one mesh of the registry. FlockID is the
// flock's place in its system, which the boids' update relies on.
struct Flock {
    Flock() = default;
    // Deletes the boids.
    ~Flock();
    Flock(const Flock&) = delete;
    Flock& operator=(const Flock&) = delete;

    // Appends at the tail; the flock owns it.
    void addBoid(Boid* boid);
    void deleteBoids();
    void update(FlockSystem& system);
    // Each boid at its place and orientation; nothing without a mesh.
    void draw();
    bool write(std::ostream& out, int indent) const;
    // Reads a "Flock {" block into this flock of the system; throws on an
    // unknown line. The FlockID is kept as read: the system's reader checks
    // it once every flock is read.
    void read(FlockSystem& system, std::istream& in);

    int flockID = 0;
    // The number of boids in the list.
    int boidCount = 0;
    Boid* boids = nullptr;
    Boid* last = nullptr;
    ::Mesh* mesh = nullptr;
};

} // namespace SG
