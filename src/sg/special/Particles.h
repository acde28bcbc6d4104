#pragma once

#include "sg/Group.h"

class ParticleSystem;

namespace SG {

class NodeReader;

// Places one particle system in the scene: turns the scene time into the
// system's time step, bounds the node by the particles and draws them in
// the node's frame with the current camera.
class Particles : public Group {
public:
    // The step of a first update, and of the first after a backward seek.
    static constexpr float FIRST_STEP = 0.030303031f;

    Particles();
    // Deletes the system.
    ~Particles() override;

    // The group's copy, the last time and a clone of the system.
    void copyTo(NamedObject& other) const override;
    // The "ParticleSystem {" block first, then the group's keys.
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    KeptState keepState() override;
    // The system with the current camera; the colour is white afterwards.
    void draw() override;

    // Takes ownership, deleting a system held before.
    void setParticleSystem(ParticleSystem* system);
    ParticleSystem* getParticleSystem() const { return system; }

    // Reads a "Particles {" block.
    static Group* read(NodeReader& loader, std::istream& in);

    float lastTime = 0.0f;
    ParticleSystem* system = nullptr;
};

} // namespace SG
