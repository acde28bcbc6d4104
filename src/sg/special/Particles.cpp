/*
 * Wraps one owned particle system as a scene node. updateSelf turns the absolute scene time into a
 * step since the previous update, advances the system by it and refits the node's bounds to the
 * system's. draw renders the system through the current camera. write and read use a "Particles {"
 * block whose system block comes before the group's keys, and keepState bundles the group's, the
 * system's and lastTime's restore steps.
 */
#include "sg/special/Particles.h"

#include "core/WriteIndent.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemLoader.h"
#include "render/CameraMgr.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <memory>
#include <stdexcept>

namespace SG {

Particles::Particles() : Group(NODE_PARTICLES) {}

Particles::~Particles()
{
    // The node owns the system, so deleting it here ends the system too.
    delete system;
}

void Particles::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    Particles* node = dynamic_cast<Particles*>(&other);
    if (!node)
        return;
    node->lastTime = lastTime;
    // A clone gives each node its own system, and setParticleSystem deletes any system the copy
    // already held.
    if (system)
        node->setParticleSystem(system->clone());
}

void Particles::setParticleSystem(ParticleSystem* next)
{
    // Without this guard, passing the held pointer would delete the live system and keep a
    // dangling pointer.
    if (next == system)
        return;
    delete system;
    system = next;
}

void Particles::updateSelf(float time)
{
    // A lastTime of 0 also covers an earlier update made at time 0. Example: lastTime 5 and time 2
    // set lastTime to 2 - FIRST_STEP, so the step is FIRST_STEP.
    if (lastTime == 0.0f || lastTime > time)
        lastTime = time - FIRST_STEP;
    if (system) {
        system->update(time - lastTime);
        const BoundingBox& box = system->getBounds();
        // The bounds follow the particles on every update that has a system.
        setBoundingBox(box.min, box.max);
    }
    lastTime = time;
}

void Particles::draw()
{
    if (CameraMgr::instance && CameraMgr::instance->current && system)
        system->render(CameraMgr::instance->current);
    glColor3f(1.0f, 1.0f, 1.0f);
}

bool Particles::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Particles {\n";
    // A failed system write ends the node's write before the body and the closing brace.
    if (system && !system->write(out))
        return false;
    return writeBodyAndClose(out, indent);
}

Group* Particles::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<Particles>();
    loader.readNodeBlock(node.get(), in, [&](const std::string& line) {
        if (!ScriptReader::contains(line, "ParticleSystem {"))
            return false;
        ParticleSystemLoader particles;
        ParticleSystem* system = particles.load(in);
        // The throw unwinds through the unique_ptr, which deletes the half-read node.
        if (!system)
            throw std::runtime_error("unable to load particle system");
        node->setParticleSystem(system);
        return true;
    });
    loader.progressTick();
    return node.release();
}

KeptState Particles::keepState()
{
    // With no system an empty KeptState takes the system's place, and the lambda holds lastTime as
    // it is now.
    return keptTogether({Group::keepState(), system ? system->keepState() : KeptState(),
                         [this, time = lastTime] { lastTime = time; }});
}

} // namespace SG
