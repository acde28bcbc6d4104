/*
 * Keeps the loaded scenes in an owned list: adds them at the back, finds one by exact name walking
 * from the front, and deletes them from the back.
 */
#include "sg/SceneMgr.h"

#include "sg/Scene.h"

namespace SG {

SceneMgr::~SceneMgr()
{
    if (scenes.count)
        clear();
}

void SceneMgr::add(Scene* scene)
{
    if (scene)
        scenes.pushBack(scene);
}

Scene* SceneMgr::find(const std::string& fileName) const
{
    for (ListNode* node = scenes.first; node; node = node->next) {
        Scene* scene = static_cast<Scene*>(node->value);
        if (scene->getName() == fileName)
            return scene;
    }
    return nullptr;
}

void SceneMgr::clear()
{
    // Each scene is unlinked before it is deleted, so the list never holds a deleted scene while
    // the loop runs.
    while (ListNode* node = scenes.last) {
        Scene* scene = static_cast<Scene*>(node->value);
        scenes.erase(node);
        delete scene;
    }
}

KeptState SceneMgr::keepState()
{
    // One kept state per scene, in list order, joined into one.
    std::vector<KeptState> kept;
    for (ListNode* node = scenes.first; node; node = node->next)
        kept.push_back(static_cast<Scene*>(node->value)->keepState());
    return keptTogether(std::move(kept));
}

} // namespace SG
