#pragma once

#include "core/ProgressCallback.h"
#include "effects/Effect.h"
#include "effects/EffectLoader.h"

#include <string>
#include <vector>

class DataArchive;

namespace SG {
class Scene;
}

// One camera change of a Scene effect: from this show time on, this camera.
struct CameraSyncroEntry {
    std::string camera;
    float time = 0.0f;
};

// A scene graph on the timeline: loads an optional shader script and the
// scene script (or shares a scene already loaded from the same file),
// advances it with the show time, picks the camera (fixed, or switched by
// the syncro list) and draws it, optionally as an additive specular pass.
class SceneEffect : public Effect {
public:
    SceneEffect();
    ~SceneEffect() override;

    bool write(std::ostream& out, int indent) const override;
    bool init() override;
    bool release() override;
    void update(float time) override;
    KeptState keepState() override;
    void render() override;

    // Before the first entry with a later time; equal times keep reading order.
    void addSyncro(const std::string& camera, float time);
    const std::vector<CameraSyncroEntry>& getSyncro() const { return cameraSyncro; }
    // The entry in force, or null.
    const CameraSyncroEntry* getCurrentSyncro() const
    {
        return currentSyncro < 0 ? nullptr : &cameraSyncro[currentSyncro];
    }
    SG::Scene* getScene() const { return scene; }
    const std::string& getCameraName() const { return cameraName; }

    ProgressCallback progress = nullptr;
    DataArchive* archive = nullptr;
    bool lighting = false;
    bool specularOnly = false;
    std::string sceneFile;
    std::string shaderFile;
    std::string cameraName;

private:
    SG::Scene* scene = nullptr;
    std::vector<CameraSyncroEntry> cameraSyncro;
    int currentSyncro = -1;
};

// Reads "Scene {" blocks; an unknown line throws.
class SceneEffectLoader : public EffectLoader {
public:
    SceneEffectLoader() : EffectLoader("Scene") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;

private:
    bool readSyncro(std::istream& in, SceneEffect& effect);
};
