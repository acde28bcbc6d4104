/*
 * Runs the timeline. Effects wait in pending until the show time enters their window; activate
 * then moves them into active, which stays sorted by layer. update takes them out again when time
 * leaves the window and either deletes them or, with keepExpired, returns them to pending. Pending
 * effects are indexed by start (upcoming) and by end (past) relative to indexTime, and new ones
 * wait in appended until the next activate, so a frame does not scan them all. keepState records
 * list membership and order so the lists can be restored later.
 */
#include "effects/EffectMgr.h"

#include "effects/Effect.h"
#include "render/CameraMgr.h"
#include "render/PBufferImage.h"
#include "render/RenderTargetMgr.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

EffectMgr::EffectMgr() : Singleton(this) {}

EffectMgr::~EffectMgr()
{
    if (pending.count > 0 || active.count > 0)
        clear();
    pending.freeNodes();
    active.freeNodes();
    renderTargets.freeNodes();
}

void EffectMgr::addEffect(Effect* effect)
{
    if (!effect)
        return;
    // With pending empty, the range comes from this effect alone; otherwise it only widens.
    // Pending [2,5] and then [1,4] gives start 1, end 5.
    if (pending.count == 0) {
        start = effect->getStart();
        end = effect->getEnd();
    } else {
        if (effect->getStart() < start)
            start = effect->getStart();
        if (effect->getEnd() > end)
            end = effect->getEnd();
    }
    appendPending(effect);
}

void EffectMgr::appendPending(Effect* effect)
{
    ListNode* node = pending.pushBack(effect);
    // The order number records the place in the pending list, so effects due in the same frame are
    // activated in append order whichever index they came from.
    if (node)
        appended.push_back({node, nextOrder++});
}

void EffectMgr::placePending(const PendingEntry& entry, float time, std::vector<PendingEntry>& due)
{
    const Effect* effect = static_cast<const Effect*>(entry.node->value);
    // A NaN window fails every comparison, so such effects go into no index and stay pending.
    if (std::isnan(effect->getStart()) || std::isnan(effect->getEnd()))
        return;
    // Each entry goes to exactly one place. At time 3, a window [5,8] goes to upcoming under 5 and
    // a window [0,2] goes to past under 2.
    if (effect->isActiveAt(time))
        due.push_back(entry);
    else if (effect->getStart() > time)
        upcoming.emplace(effect->getStart(), entry);
    else
        past.emplace(effect->getEnd(), entry);
}

void EffectMgr::forgetPending()
{
    // Afterwards no pending effect is in any index; an effect reaches one again only through
    // appendPending, as keepState's restore does.
    indexTime = 0.0f;
    upcoming.clear();
    past.clear();
    appended.clear();
}

void EffectMgr::addRenderTarget(PBufferImage* target)
{
    if (target)
        renderTargets.pushBack(target);
}

void EffectMgr::copyRenderTargets()
{
    if (!RenderTargetMgr::instance)
        return;
    for (ListNode* node = RenderTargetMgr::instance->targets.first; node; node = node->next)
        renderTargets.pushBack(static_cast<PBufferImage*>(static_cast<Image*>(node->value)));
}

PBufferImage* EffectMgr::findRenderTarget(const std::string& name) const
{
    for (ListNode* node = renderTargets.first; node; node = node->next) {
        PBufferImage* target = static_cast<PBufferImage*>(node->value);
        if (target->getName() == name || target->getAlias() == name)
            return target;
    }
    return nullptr;
}

void EffectMgr::initAll()
{
    for (ListNode* node = pending.first; node; node = node->next)
        static_cast<Effect*>(node->value)->init();
}

void EffectMgr::setScreenSize(int width, int height)
{
    screenWidth = width;
    screenHeight = height;
}

void EffectMgr::getScreenSize(int& width, int& height) const
{
    width = screenWidth;
    height = screenHeight;
}

void EffectMgr::setViewport(int x, int y, int width, int height)
{
    if (CameraMgr::instance)
        CameraMgr::instance->setViewport(width, height);
    glViewport(x, y, width, height);
}

void EffectMgr::insertByLayer(Effect* effect)
{
    // Inserts before the first effect of a higher layer, so equal layers keep arrival order:
    // layers 1,3,3 plus a new 3 give 1,3,3,3 with the new one last.
    for (ListNode* node = active.first; node; node = node->next) {
        if (static_cast<Effect*>(node->value)->getLayer() > effect->getLayer()) {
            active.insertBefore(node, effect);
            return;
        }
    }
    active.pushBack(effect);
}

void EffectMgr::activate(float time)
{
    if (std::isnan(time))
        return;
    std::vector<PendingEntry> due;
    std::vector<PendingEntry> moved;
    // Forward: effects whose start the time has reached. Backward: effects
    // whose end it is back at. The others cannot have become active.
    if (time >= indexTime) {
        // upcoming is ordered by start, so the loop stops at the first start later than time.
        while (!upcoming.empty() && upcoming.begin()->first <= time) {
            moved.push_back(upcoming.begin()->second);
            upcoming.erase(upcoming.begin());
        }
    } else {
        // past is walked from its largest end downward, stopping at the first end before time.
        while (!past.empty() && std::prev(past.end())->first >= time) {
            moved.push_back(std::prev(past.end())->second);
            past.erase(std::prev(past.end()));
        }
    }
    // Effects appended since the last call are in no index; they are placed now together with the
    // moved ones.
    moved.insert(moved.end(), appended.begin(), appended.end());
    appended.clear();
    indexTime = time;
    for (const PendingEntry& entry : moved)
        placePending(entry, time, due);

    // In pending-list order.
    std::sort(due.begin(), due.end(),
              [](const PendingEntry& a, const PendingEntry& b) { return a.order < b.order; });
    for (const PendingEntry& entry : due) {
        Effect* effect = static_cast<Effect*>(entry.node->value);
        // The entry has already left its index or the appended list, so erasing the node leaves
        // nothing pointing at it.
        pending.erase(entry.node);
        insertByLayer(effect);
    }
}

void EffectMgr::update(float time)
{
    activate(time);
    ListNode* node = active.first;
    while (node) {
        Effect* effect = static_cast<Effect*>(node->value);
        // Visibility is evaluated on every frame inside the window, but update runs only while the
        // effect is visible.
        if (effect->isActiveAt(time)) {
            effect->updateVisibility(time);
            if (effect->isVisible())
                effect->update(time);
            node = node->next;
            continue;
        }
        // erase returns the following node, so the walk goes on without skipping one.
        node = active.erase(node);
        if (keepExpired) {
            // The effect goes back through appendPending, so the next activate places it like a
            // new arrival; it becomes active again if time returns to its window.
            appendPending(effect);
        } else {
            effect->release();
            delete effect;
        }
    }
}

void EffectMgr::render()
{
    for (ListNode* node = active.first; node; node = node->next) {
        Effect* effect = static_cast<Effect*>(node->value);
        if (effect->isVisible())
            effect->render();
    }
}

void EffectMgr::deleteFromBack(List& list)
{
    while (list.last) {
        Effect* effect = static_cast<Effect*>(list.last->value);
        list.erase(list.last);
        effect->release();
        delete effect;
    }
}

KeptState EffectMgr::keepState()
{
    std::vector<Effect*> keptPending, keptActive;
    std::vector<KeptState> effects;
    // Pending effects are collected before active ones, and each effect's own closure is taken in
    // that same order.
    for (List* list : {&pending, &active})
        for (ListNode* node = list->first; node; node = node->next) {
            Effect* effect = static_cast<Effect*>(node->value);
            (list == &pending ? keptPending : keptActive).push_back(effect);
            effects.push_back(effect->keepState());
        }
    return [this, keptPending, keptActive, effects = keptTogether(std::move(effects)), keptIndexTime = indexTime] {
        // The restore rebuilds both lists from the saved pointers. Pending effects go back through
        // appendPending, so the next activate places them all. Active effects are appended in
        // their saved order, which is already sorted by layer.
        forgetPending();
        pending.freeNodes();
        active.freeNodes();
        for (Effect* effect : keptPending)
            appendPending(effect);
        for (Effect* effect : keptActive)
            active.pushBack(effect);
        // Set after forgetPending has zeroed it, so the next activate compares against the kept
        // time.
        indexTime = keptIndexTime;
        effects();
    };
}

void EffectMgr::clear()
{
    forgetPending();
    // The indices are emptied before deleteFromBack erases the nodes, so no index entry refers to
    // a deleted node.
    deleteFromBack(pending);
    deleteFromBack(active);
    renderTargets.freeNodes();
}
