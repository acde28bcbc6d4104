#include "effects/EffectMgr.h"

#include "effects/Effect.h"
#include "render/CameraMgr.h"
#include "render/PBufferImage.h"
#include "render/RenderTargetMgr.h"

#include <GL/gl.h>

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
    if (pending.count == 0) {
        start = effect->getStart();
        end = effect->getEnd();
    } else {
        if (effect->getStart() < start)
            start = effect->getStart();
        if (effect->getEnd() > end)
            end = effect->getEnd();
    }
    pending.pushBack(effect);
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
    ListNode* node = pending.first;
    while (node) {
        Effect* effect = static_cast<Effect*>(node->value);
        if (effect->isActiveAt(time)) {
            node = pending.erase(node);
            insertByLayer(effect);
        } else {
            node = node->next;
        }
    }
}

void EffectMgr::update(float time)
{
    activate(time);
    ListNode* node = active.first;
    while (node) {
        Effect* effect = static_cast<Effect*>(node->value);
        if (effect->isActiveAt(time)) {
            effect->updateVisibility(time);
            if (effect->isVisible())
                effect->update(time);
            node = node->next;
            continue;
        }
        node = active.erase(node);
        if (keepExpired) {
            pending.pushBack(effect);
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

void EffectMgr::clear()
{
    deleteFromBack(pending);
    deleteFromBack(active);
    renderTargets.freeNodes();
}
