/*
 * Keeps a flock's boids in a doubly linked list that the flock owns, steps and draws them each
 * frame, and reads and writes the flock's script block. Boids come in through addBoid, or through
 * the system's spawnBoid while a block is read. They leave through deleteBoids, which the
 * destructor calls.
 */
#include "sg/flock/Flock.h"

#include "core/KeyNumbers.h"
#include "core/LinkedChain.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "sg/NodeReader.h"
#include "sg/flock/Boid.h"
#include "sg/flock/FlockSystem.h"

#include <GL/gl.h>

#include <stdexcept>
#include <string>

namespace SG {

Flock::~Flock()
{
    deleteBoids();
}

void Flock::addBoid(Boid* boid)
{
    if (!boid)
        return;
    // The head, tail and count are passed to appendToChain together, so the three stay in step.
    appendToChain(boids, last, boidCount, boid, &Boid::prev, &Boid::next);
}

void Flock::deleteBoids()
{
    for (Boid* boid = boids; boid;) {
        // The next link is read before its boid is deleted.
        Boid* next = boid->next;
        delete boid;
        boid = next;
    }
    // The flock ends empty and can take new boids.
    boids = last = nullptr;
    boidCount = 0;
}

void Flock::update(FlockSystem& system)
{
    // flockID is passed as the index of the boid's own flock; the system's other flocks become
    // enemies.
    for (Boid* boid = boids; boid; boid = boid->next)
        boid->update(system, flockID);
}

void Flock::draw()
{
    if (!mesh || !boids)
        return;
    // The mesh's arrays are enabled once for all the boids.
    mesh->enableArrays();
    for (const Boid* boid = boids; boid; boid = boid->next) {
        glPushMatrix();
        glTranslatef(boid->position.x, boid->position.y, boid->position.z);
        // The call made last applies first to the mesh: roll about z, then yaw about y, then pitch
        // about x, then the move to the position.
        glRotatef(boid->orientation.x, 1.0f, 0.0f, 0.0f);
        glRotatef(boid->orientation.y, 0.0f, 1.0f, 0.0f);
        glRotatef(boid->orientation.z, 0.0f, 0.0f, 1.0f);
        mesh->draw(true);
        glPopMatrix();
    }
    mesh->disableArrays();
}

bool Flock::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Flock {\n";
    writeIndent(out, indent + 1);
    out << "FlockID\t" << flockID << '\n';
    // The count and the mesh lines start at the beginning of the line.
    out << "NumBoids\t" << boidCount << '\n';
    for (const Boid* boid = boids; boid; boid = boid->next)
        if (!boid->write(out, indent + 1))
            return false;
    if (mesh)
        out << "Mesh\t\"" << mesh->getName() << "\"\n";
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

void Flock::read(FlockSystem& system, std::istream& in)
{
    std::string line;
    while (nextLine(in, line)) {
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        if (has("FlockID ")) {
            readKeyInt(line, flockID);
        } else if (has("NumBoids ")) {
            // The count is that of the boids read, so a written flock reads back as it was.
        } else if (has("Mesh ")) {
            std::string name = ScriptReader::quoted(line);
            // Null when there is no MeshMgr instance; the flock then draws nothing.
            mesh = MeshMgr::instance ? MeshMgr::instance->findMesh(name) : nullptr;
        } else if (has("Boid {")) {
            // The boid is spawned with a random place and the system's next id; the lines of its
            // block then overwrite the fields they give.
            system.spawnBoid(*this)->read(in);
        } else if (has("}")) {
            break;
        } else {
            throw std::runtime_error("Unknown Flock token: " + line);
        }
    }
}

} // namespace SG
