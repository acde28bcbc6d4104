/*
 * Owns one scene's tree and drives it over time. update advances the root and settles it after a
 * first call, a step back or a long jump. keepState captures both the tree and that update record
 * so they can be restored. render picks a camera, builds the frustum from it and draws the culled
 * tree between switching the lights on and off.
 */
#include "sg/Scene.h"

#include "core/Logger.h"
#include "math/Camera.h"
#include "math/Frustum.h"
#include "render/CameraMgr.h"
#include "sg/Group.h"

namespace SG {

Scene::~Scene()
{
    // The lights go off before the tree is deleted, as setRoot also does when it replaces a root.
    if (root) {
        root->switchLightsOff();
        delete root;
    }
}

void Scene::copyTo(NamedObject& other) const
{
    NamedObject::copyTo(other);
}

bool Scene::write(std::ostream& out, int indent) const
{
    return root ? root->write(out, indent) : true;
}

void Scene::setRoot(Group* node)
{
    if (node == root)
        return;
    if (root) {
        root->switchLightsOff();
        delete root;
    }
    root = node;
}

void Scene::update(float time)
{
    if (!root)
        return;
    // Compared with a last update at 1.0: a time of 1.4 is a normal step (0.4 ≤ 0.5), 1.6 is a
    // jump, and 0.9 goes back, so it is a jump too; a NaN time fails the >= test and counts as a
    // jump.
    const bool jumped = !updatedBefore || !(time >= lastUpdate && time - lastUpdate <= LONGEST_STEP);
    root->update(time);
    // Settling comes after the update, so it sees the transforms this update left.
    if (jumped)
        root->settle(time);
    updatedBefore = true;
    lastUpdate = time;
}

KeptState Scene::keepState()
{
    KeptState tree = root ? root->keepSubtreeState() : KeptState();
    // The update record is captured by value now and restored together with the tree's kept state.
    return keptTogether({tree, [this, before = updatedBefore, last = lastUpdate] {
                             updatedBefore = before;
                             lastUpdate = last;
                         }});
}

void Scene::render(::Camera* camera)
{
    if (!root)
        return;
    Frustum frustum;
    // The frustum is cleared, then built from whichever camera is chosen below.
    frustum.clear();
    if (!camera) {
        camera = CameraMgr::instance ? CameraMgr::instance->current : nullptr;
        if (!camera) {
            if (!reportedNoCamera && Logger::instance)
                Logger::instance->printf("Scene \"%s\" has no camera to render with", name.c_str());
            // The flag is set even without a logger, so the message is logged at most once per
            // scene.
            reportedNoCamera = true;
            return;
        }
        // Only a camera taken from the registry gets its projection and view applied here.
        camera->applyProjection(true);
        camera->applyView();
    }
    frustum.fromCamera(*camera);
    root->switchLightsOn();
    root->renderCulled(frustum);
    root->switchLightsOff();
}

} // namespace SG
