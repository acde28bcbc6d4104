#pragma once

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

    void update(float time);
    // Without a camera: the current camera of the registry, its projection
    // and view loaded here; with one, the caller has done that. Then the
    // lights on, the culled tree, the lights off. Without any camera nothing
    // is drawn (logged once).
    void render(::Camera* camera = nullptr);

private:
    Group* root = nullptr;
    bool reportedNoCamera = false;
};

} // namespace SG
