#pragma once

#include "core/KeptState.h"
#include "core/List.h"
#include "core/Singleton.h"

#include <string>

namespace SG {

class Scene;

// The registry of loaded scenes, shared by file name.
class SceneMgr : public Singleton<SceneMgr> {
public:
    SceneMgr() : Singleton(this) {}
    ~SceneMgr() override;

    // Takes ownership; null is ignored.
    void add(Scene* scene);
    // The first scene whose name is exactly this text.
    Scene* find(const std::string& fileName) const;
    // Deletes the scenes, last first.
    void clear();
    int count() const { return scenes.count; }
    // What puts every scene back as it is now: its nodes and its last update.
    KeptState keepState();

private:
    List scenes;
};

} // namespace SG
