#pragma once

#include "core/KeptState.h"
#include "sg/NamedObject.h"

class Camera;

namespace SG {

class Group;

// One loaded scene script: its file name and the tree under its root.
class Scene : public NamedObject {
public:
    Scene() = default;
    // Switches the tree's lights off, then deletes it.
    ~Scene() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;

    // Takes ownership of the root.
    void setRoot(Group* node);
    Group* getRoot() const { return root; }

    // The root's update. A scene's first update, and its first after its
    // time went back or jumped ahead by more than LONGEST_STEP, is settled
    // (Group::settle): the lights and metaballs, which follow the transform
    // of the update before, then stand as this update leaves the nodes.
    void update(float time);
    // What puts the tree and the record of the last update back as they are now.
    KeptState keepState();
    // Without a camera: the current camera of the registry, its projection
    // and view loaded here; with one, the caller has done that. Then the
    // lights on, the culled tree, the lights off. Without any camera nothing
    // is drawn (logged once).
    void render(::Camera* camera = nullptr);

    // The longest step from one update to the next that is not a jump.
    static constexpr float LONGEST_STEP = 0.5f;

private:
    Group* root = nullptr;
    bool updatedBefore = false;
    float lastUpdate = 0.0f;
    bool reportedNoCamera = false;
};

} // namespace SG
