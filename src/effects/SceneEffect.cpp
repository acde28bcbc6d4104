/*
 * Drives a scene graph from the timeline. init loads the shader script, then either reuses a scene
 * already registered under the same file name in SG::SceneMgr or loads and registers a new one,
 * and starts on the first syncro camera. update picks the syncro entry for the show time and
 * advances the scene. render makes that camera current and draws the scene, optionally lit and,
 * for the specular-only pass, blended additively. The loader fills the public fields and the
 * sorted syncro list from a Scene block, which write emits again with the same keys.
 */
#include "effects/SceneEffect.h"

#include "core/LineScan.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "effects/EffectType.h"
#include "render/BlendState.h"
#include "render/CameraMgr.h"
#include "render/MaterialState.h"
#include "render/ShaderLoader.h"
#include "sg/Group.h"
#include "sg/Scene.h"
#include "sg/SceneLoader.h"
#include "sg/SceneMgr.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

SceneEffect::SceneEffect() : Effect(EFFECT_SCENE) {}

SceneEffect::~SceneEffect()
{
    // Qualified so that this class's own release runs, which forgets the scene pointer without
    // deleting the scene.
    SceneEffect::release();
}

bool SceneEffect::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Scene {\n";
    // The base fields come first; if they fail, the block is left without its closing brace.
    if (!Effect::write(out, indent))
        return false;
    if (!sceneFile.empty()) {
        writeIndent(out, indent + 1);
        out << "Scene\t\"" << sceneFile << "\"\n";
    }
    if (!shaderFile.empty()) {
        writeIndent(out, indent + 1);
        out << "Shaders\t\"" << shaderFile << "\"\n";
    }
    if (!cameraName.empty()) {
        writeIndent(out, indent + 1);
        out << "Camera\t\"" << cameraName << "\"\n";
    }
    writeIndent(out, indent + 1);
    out << "Lighting\t" << (lighting ? "yes" : "no") << '\n';
    writeIndent(out, indent + 1);
    out << "SpecularOnly\t" << (specularOnly ? "yes" : "no") << '\n';
    if (!cameraSyncro.empty()) {
        writeIndent(out, indent + 1);
        out << "CameraSyncro {\n";
        for (const CameraSyncroEntry& entry : cameraSyncro) {
            writeIndent(out, indent + 2);
            // Entries come out in list order, which addSyncro keeps sorted by time, so reading
            // them back rebuilds the same list.
            out << "Change\t\"" << entry.camera << "\" " << entry.time << '\n';
        }
        writeIndent(out, indent + 1);
        out << "}\n";
    }
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

bool SceneEffect::init()
{
    Effect::init();
    // A shader script that fails to load stops init before the scene is looked up or loaded.
    if (!shaderFile.empty()) {
        ShaderLoader shaders;
        // With an archive, its entry or nothing: the disk is not tried.
        bool loaded = archive ? shaders.loadFromArchiveOnly(shaderFile, archive, nullptr)
                              : shaders.load(shaderFile, nullptr);
        if (!loaded)
            return false;
    }
    // A scene registered under the same file name is shared rather than loaded a second time.
    if (!sceneFile.empty() && !scene && SG::SceneMgr::instance)
        scene = SG::SceneMgr::instance->find(sceneFile);
    if (!sceneFile.empty() && !scene) {
        SceneLoader loader;
        loader.setArchive(archive);
        loader.setProgressCallback(progress);
        SG::Scene* loaded = new SG::Scene;
        loaded->setName(sceneFile);
        loaded->setRoot(loader.load(sceneFile));
        if (!loaded->getRoot()) {
            if (Logger::instance)
                Logger::instance->printf("SceneEffect unable to load \"%s\"", sceneFile.c_str());
            delete loaded;
            return false;
        }
        if (Logger::instance)
            Logger::instance->printf("Scene loaded \"%s\"", sceneFile.c_str());
        // Without a registry the loaded scene is deleted, so scene stays null and render draws
        // nothing, although init still succeeds.
        if (SG::SceneMgr::instance) {
            SG::SceneMgr::instance->add(loaded);
            scene = loaded;
        } else {
            delete loaded;
        }
    }
    // The first entry's camera is used until the first update picks the entry for the show time.
    if (!cameraSyncro.empty()) {
        currentSyncro = 0;
        cameraName = cameraSyncro.front().camera;
    }
    return true;
}

bool SceneEffect::release()
{
    Effect::release();
    // Registered scenes belong to the registry; a scene it no longer holds
    // went with it.
    scene = nullptr;
    // The syncro list is emptied too, so after release update no longer switches cameras.
    cameraSyncro.clear();
    currentSyncro = -1;
    return true;
}

// Captures currentSyncro and cameraName by value now; the returned state writes them back along
// with the base effect's kept state.
KeptState SceneEffect::keepState()
{
    // The scene is kept with the scene registry's.
    return keptTogether({Effect::keepState(), [this, syncro = currentSyncro, camera = cameraName] {
                             currentSyncro = syncro;
                             cameraName = camera;
                         }});
}

void SceneEffect::update(float time)
{
    if (!cameraSyncro.empty()) {
        cameraName.clear();
        int entry = 0;
        int last = int(cameraSyncro.size()) - 1;
        // Linear search for the interval holding the time; with entries A at 0, B at 5 and C at
        // 10, time 7 stops at B and time 12 stops at C, the last entry. A single entry is always
        // chosen.
        while (entry < last && !(cameraSyncro[entry].time <= time && time < cameraSyncro[entry + 1].time))
            ++entry;
        currentSyncro = entry;
        cameraName = cameraSyncro[entry].camera;
    } else {
        currentSyncro = -1;
    }
    if (scene)
        scene->update(time);
}

void SceneEffect::render()
{
    if (!scene)
        return;
    // A name CameraMgr does not know leaves the current camera as it was.
    if (!cameraName.empty() && CameraMgr::instance)
        if (Camera* camera = CameraMgr::instance->findCamera(cameraName))
            CameraMgr::instance->setCurrentCamera(camera);
    if (lighting) {
        glEnable(GL_LIGHTING);
        // The pass is added onto the frame: blending is ONE, ONE with white colour, while
        // MaterialState is set black and BlendState locked until the draw ends.
        if (specularOnly) {
            MaterialState::setBlack(true);
            BlendState::setLocked(true);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    scene->render();
    // Undone in the reverse order of the setup above.
    if (lighting) {
        if (specularOnly) {
            glDisable(GL_BLEND);
            BlendState::setLocked(false);
            MaterialState::setBlack(false);
        }
        glDisable(GL_LIGHTING);
    }
}

void SceneEffect::addSyncro(const std::string& camera, float time)
{
    auto position = cameraSyncro.begin();
    // Inserts after every entry with an equal or earlier time; for example, adding 5 to times 0,
    // 5, 10 places it after the existing 5 and before 10.
    while (position != cameraSyncro.end() && !(position->time > time))
        ++position;
    cameraSyncro.insert(position, CameraSyncroEntry{camera, time});
}

Effect* SceneEffectLoader::create()
{
    return new SceneEffect;
}

bool SceneEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    SceneEffect& scene = *static_cast<SceneEffect*>(effect);
    // The Scene line also captures the loader's archive and progress callback, which init uses to
    // load the file.
    if (contains(line, "Scene ")) {
        scene.sceneFile = quoted(line);
        scene.archive = archive;
        scene.progress = progress;
    } else if (contains(line, "Shaders ")) {
        scene.shaderFile = quoted(line);
    } else if (contains(line, "Camera ")) {
        scene.cameraName = quoted(line);
    } else if (contains(line, "Lighting ")) {
        // Any line containing "yes" turns it on; any other value turns it off.
        scene.lighting = contains(line, "yes");
    } else if (contains(line, "SpecularOnly ")) {
        scene.specularOnly = contains(line, "yes");
    } else if (contains(line, "CameraSyncro {")) {
        return readSyncro(in, scene);
    } else {
        throw std::runtime_error("SceneEffectLoader unknown token: " + line);
    }
    return true;
}

bool SceneEffectLoader::readSyncro(std::istream& in, SceneEffect& effect)
{
    while (!in.fail()) {
        std::string line = readLine(in);
        if (line.empty()) {
            if (in.fail())
                break;
            continue; // a line that held only a comment
        }
        if (contains(line, "Change ")) {
            float time = 0.0f;
            // A missing or non-finite time becomes 0, so that entry sorts among the ones at the
            // start.
            if (scanLine(line, "%*s %*s %f", &time) != 1 || !std::isfinite(time))
                time = 0.0f;
            effect.addSyncro(quoted(line), time);
        } else if (contains(line, "}")) {
            return true;
        } else {
            throw std::runtime_error("SceneEffectLoader unknown token: " + line);
        }
    }
    // Reaching the end of input without the closing brace returns false.
    return false;
}
