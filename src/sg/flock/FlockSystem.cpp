/*
 * A scene node that owns a capped number of flocks, runs their boids once per scene update, draws
 * them, and reads, writes and copies the whole system. The steering parameters, the limit box and
 * the boid-id counter live here, and every boid's update reads them; the limit box is also the
 * node's bounding box. Flocks come only from addFlock, which refuses once the reserved capacity is
 * reached. Each FlockID must be the flock's index, since boids find their own flock by it, so the
 * reader and updateSelf both repair ids that name no flock. keepState records every boid so its
 * motion can be restored.
 */
#include "sg/flock/FlockSystem.h"

#include "core/KeyNumbers.h"
#include "core/LineScan.h"
#include "core/Logger.h"
#include "core/Random.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "sg/NodeReader.h"
#include "sg/flock/Boid.h"
#include "sg/flock/Flock.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace SG {

namespace {

// The heading of a new boid: each component in [-0.5, 0] before normalising.
Vector3 randomHeading()
{
    float x = random0To1() * 0.5f - 0.5f;
    float y = random0To1() * 0.5f - 0.5f;
    float z = random0To1() * 0.5f - 0.5f;
    return Vector3(x, y, z).normalize();
}

float between(float low, float high)
{
    // Example: a random value of 0.25 between -200 and 200 gives -100.
    return random0To1() * (high - low) + low;
}

} // namespace

FlockSystem::FlockSystem(int systemID, int flockCount) : Group(NODE_FLOCK_SYSTEM), systemID(systemID)
{
    // A count of zero or less reserves nothing; read passes -1, so room for flocks comes only from
    // a NumFlocks line.
    if (flockCount > 0)
        reserveFlocks(flockCount);
    // Setting the default limits again makes the bounding box match them.
    setLimits(limitsMin, limitsMax);
}

FlockSystem::~FlockSystem()
{
    // The flocks are owned here, and each one deletes its own boids.
    for (Flock* flock : flocks)
        delete flock;
}

void FlockSystem::setLimits(const Vector3& minimum, const Vector3& maximum)
{
    limitsMin = minimum;
    limitsMax = maximum;
    setBoundingBox(minimum, maximum);
}

void FlockSystem::setNumBoids(int n)
{
    // The counter is set only while it is not yet positive; once boids have been spawned it is
    // left alone.
    if (numBoids <= 0)
        numBoids = n;
}

void FlockSystem::reserveFlocks(int n)
{
    // Capacity only grows: reserving 2 after 5 leaves 5.
    flockCapacity = std::max(flockCapacity, n);
}

Flock* FlockSystem::addFlock()
{
    // A full system gives null, so every caller must check.
    if (int(flocks.size()) >= flockCapacity)
        return nullptr;
    Flock* flock = new Flock;
    // The id is the flock's index, which update relies on.
    flock->flockID = int(flocks.size());
    flocks.push_back(flock);
    return flock;
}

Flock* FlockSystem::getFlock(int index) const
{
    // Out-of-range indices give null; this is how ids are tested.
    return index >= 0 && index < int(flocks.size()) ? flocks[index] : nullptr;
}

Boid* FlockSystem::spawnBoid(Flock& flock)
{
    Boid* boid = new Boid;
    float x = between(limitsMin.x, limitsMax.x);
    float y = between(limitsMin.y, limitsMax.y);
    float z = between(limitsMin.z, limitsMax.z);
    boid->position = Vector3(x, y, z);
    // The heading is also the starting orientation, and the speed is its length.
    boid->velocity = boid->orientation = randomHeading();
    // Each spawned boid takes the counter's value, and the counter then moves on.
    boid->boidID = numBoids++;
    boid->perceptionRange = defaultPerceptionRange;
    boid->speed = boid->velocity.length();
    flock.addBoid(boid);
    return boid;
}

void FlockSystem::updateSelf(float)
{
    // The time is unused, since boids move one step per update. The bounding box is refreshed each
    // time, in case the limit fields were changed directly.
    setBoundingBox(limitsMin, limitsMax);
    for (int i = 0; i < int(flocks.size()); ++i) {
        Flock& flock = *flocks[i];
        // An id that is no place of this system stands for the flock's own.
        if (!getFlock(flock.flockID))
            flock.flockID = i;
        flock.update(*this);
    }
}

void FlockSystem::draw()
{
    for (Flock* flock : flocks)
        flock->draw();
}

void FlockSystem::copyTo(NamedObject& other) const
{
    // A target that is not a FlockSystem gets only the group part.
    Group::copyTo(other);
    FlockSystem* copy = dynamic_cast<FlockSystem*>(&other);
    if (!copy)
        return;
    copy->maxSpeed = maxSpeed;
    copy->desiredSpeed = desiredSpeed;
    copy->minUrgency = minUrgency;
    copy->maxUrgency = maxUrgency;
    copy->maxChange = maxChange;
    copy->keepAwayDistance = keepAwayDistance;
    copy->separationDistance = separationDistance;
    copy->gravity = gravity;
    copy->defaultPerceptionRange = defaultPerceptionRange;
    copy->setLimits(limitsMin, limitsMax);
    copy->systemID = systemID;
    copy->numBoids = numBoids;
    // The target's capacity grows to at least the source's flock count. If addFlock still refuses,
    // the copy stops at that flock.
    copy->reserveFlocks(int(flocks.size()));
    for (const Flock* flock : flocks) {
        Flock* target = copy->addFlock();
        if (!target)
            break;
        target->flockID = flock->flockID;
        target->mesh = flock->mesh;
        for (const Boid* boid = flock->boids; boid; boid = boid->next) {
            // The boids are new, not copies: the same number, id -1, range 30, and random places
            // in a fixed box rather than the limits.
            Boid* fresh = new Boid;
            fresh->boidID = -1;
            fresh->perceptionRange = 30.0f;
            float x = between(-200.0f, 200.0f);
            float y = between(-50.0f, 50.0f);
            float z = between(-200.0f, 200.0f);
            fresh->position = Vector3(x, y, z);
            fresh->velocity = fresh->orientation = randomHeading();
            fresh->speed = fresh->velocity.length();
            target->addBoid(fresh);
        }
    }
}

bool FlockSystem::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "FlockSystem {\n";
    const struct {
        const char* key;
        float value;
    } parameters[] = {
        {"MaxSpeed", maxSpeed},
        {"DesiredSpeed", desiredSpeed},
        {"MinUrgency", minUrgency},
        {"MaxUrgency", maxUrgency},
        {"MaxChange", maxChange},
        {"KeepAwayDistance", keepAwayDistance},
        {"SeparationDistance", separationDistance},
        {"Gravity", gravity},
        {"DefaultPerceptionRange", defaultPerceptionRange},
    };
    for (const auto& parameter : parameters) {
        // The parameters are written two levels in; the reader finds them by key whatever the
        // indent.
        writeIndent(out, indent + 2);
        out << parameter.key << '\t' << parameter.value << '\n';
    }
    writeIndent(out, indent + 1);
    out << "SystemID\t" << systemID << '\n';
    writeIndent(out, indent + 1);
    out << "NumBoids\t" << numBoids << '\n';
    writeIndent(out, indent + 1);
    // NumFlocks comes before the Flock blocks, so a reader reserves room before any addFlock.
    out << "NumFlocks\t" << flocks.size() << '\n';
    writeIndent(out, indent + 1);
    out << "Limits\t" << limitsMin.x << ' ' << limitsMin.y << ' ' << limitsMin.z << ' ' << limitsMax.x << ' '
        << limitsMax.y << ' ' << limitsMax.z << '\n';
    for (const Flock* flock : flocks)
        if (!flock->write(out, indent + 1))
            return false;
    return writeBodyAndClose(out, indent);
}

Group* FlockSystem::read(NodeReader& loader, std::istream& in)
{
    auto system = std::make_unique<FlockSystem>(-1, -1);
    const struct {
        const char* key;
        float FlockSystem::*field;
    } parameters[] = {
        {"MaxSpeed ", &FlockSystem::maxSpeed},
        {"DesiredSpeed ", &FlockSystem::desiredSpeed},
        {"MinUrgency ", &FlockSystem::minUrgency},
        {"MaxUrgency ", &FlockSystem::maxUrgency},
        {"MaxChange ", &FlockSystem::maxChange},
        {"KeepAwayDistance ", &FlockSystem::keepAwayDistance},
        {"SeparationDistance ", &FlockSystem::separationDistance},
        {"Gravity ", &FlockSystem::gravity},
        {"DefaultPerceptionRange ", &FlockSystem::defaultPerceptionRange},
    };
    // The counter a script gives, or that of the boids read when larger:
    // a written system reads back with the counter it had.
    int givenBoids = 0;
    bool boidsGiven = false;
    std::string line;
    while (nextLine(in, line)) {
        // The group's own tokens are tried first.
        if (loader.readNodeToken(system.get(), line, in))
            continue;
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        bool taken = false;
        for (const auto& parameter : parameters) {
            if ((taken = has(parameter.key))) {
                // The member pointer writes the value into the field named by the matched key.
                readKeyFloats(line, &(system.get()->*parameter.field), 1);
                break;
            }
        }
        if (taken)
            continue;
        int value = 0;
        if (has("Limits ")) {
            float six[6];
            // %*s skips the key. All six numbers must parse and be finite, or the limits are left
            // unchanged.
            int n = scanLine(line, "%*s %f %f %f %f %f %f", &six[0], &six[1], &six[2], &six[3], &six[4],
                             &six[5]);
            bool finite = n == 6;
            for (int i = 0; i < n; ++i)
                finite = finite && std::isfinite(six[i]);
            if (finite)
                system->setLimits(Vector3(six[0], six[1], six[2]), Vector3(six[3], six[4], six[5]));
        } else if (has("SystemID ")) {
            // Accepted; the system keeps the id it was made with.
        } else if (has("NumBoids ")) {
            if (readKeyInt(line, value)) {
                givenBoids = value;
                boidsGiven = true;
            }
        } else if (has("NumFlocks ")) {
            if (readKeyInt(line, value))
                system->reserveFlocks(value);
        } else if (has("Flock {")) {
            Flock* flock = system->addFlock();
            if (flock) {
                flock->read(*system, in);
            } else {
                // With no room left, the block is read into a spare flock and its boids are freed
                // at the end of this scope; their spawns still advance the counter.
                Flock spare;
                spare.read(*system, in);
            }
        } else if (has("}")) {
            break;
        } else {
            throw std::runtime_error("Unknown FlockSystem token: " + line);
        }
    }
    // If the counter stands at 3 after reading, NumBoids 10 gives 10 and NumBoids 2 keeps 3.
    if (boidsGiven)
        system->numBoids = std::max(givenBoids, system->numBoids);
    // The update takes a FlockID as the flock's own place in the system: an
    // id that names no flock stands for the flock's own place.
    for (int i = 0; i < system->flockCount(); ++i) {
        Flock& flock = *system->getFlock(i);
        // An id that names a flock is kept, even when it is not the flock's own index.
        if (system->getFlock(flock.flockID))
            continue;
        if (Logger::instance)
            Logger::instance->printf("FlockSystem: FlockID %d names no flock; flock %d keeps its own place",
                flock.flockID, i);
        flock.flockID = i;
    }
    // One progress tick for the whole system.
    loader.progressTick();
    return system.release();
}

KeptState FlockSystem::keepState()
{
    // Boids move by the frame, not by the time: every boid as it is now, in
    // place, so that the links between boids stay.
    std::vector<std::pair<Boid*, Boid>> boids;
    // Each boid is recorded by value, together with its address.
    for (Flock* flock : flocks)
        for (Boid* boid = flock->boids; boid; boid = boid->next)
            boids.emplace_back(boid, *boid);
    // The group's kept state and this boid restore are joined into one.
    return keptTogether({Group::keepState(), [boids] {
                             for (const auto& [boid, kept] : boids) {
                                 // The current links are kept, so a restore does not rewire the
                                 // lists.
                                 Boid* const prev = boid->prev;
                                 Boid* const next = boid->next;
                                 *boid = kept;
                                 boid->prev = prev;
                                 boid->next = next;
                             }
                         }});
}

} // namespace SG
