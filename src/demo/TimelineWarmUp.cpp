#include "demo/TimelineWarmUp.h"

#include "core/List.h"
#include "effects/Effect.h"
#include "effects/EffectMgr.h"
#include "effects/SceneEffect.h"
#include "render/ImageMgr.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The first two frames from `from` on, inside [from, end].
void addFirstFrames(std::vector<float>& times, float from, float end)
{
    for (int frame = 0; frame < 2; ++frame) {
        const float time = from + FRAME * float(frame);
        if (std::isfinite(time) && time <= end)
            times.push_back(time);
    }
}

} // namespace

namespace TimelineWarmUp {

std::vector<float> frameTimes(const EffectMgr& timeline)
{
    std::vector<float> times;
    for (const ListNode* node = timeline.getPending().first; node; node = node->next) {
        const Effect* effect = static_cast<const Effect*>(node->value);
        addFirstFrames(times, effect->getStart(), effect->getEnd());
        if (const SceneEffect* scene = dynamic_cast<const SceneEffect*>(effect))
            for (const CameraSyncroEntry& change : scene->getSyncro())
                if (change.time > effect->getStart())
                    addFirstFrames(times, change.time, effect->getEnd());
    }
    std::sort(times.begin(), times.end());
    // Frames closer than half a frame draw the same.
    std::vector<float> kept;
    for (float time : times)
        if (kept.empty() || time - kept.back() >= FRAME * 0.5f)
            kept.push_back(time);
    return kept;
}

void drawFrames(EffectMgr& timeline, const std::vector<float>& times)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Textures and materials animate by the image registry's clock.
    ImageMgr* images = ImageMgr::instance;
    const float shownTime = images ? images->currentTime : 0.0f;
    for (float time : times) {
        if (images)
            images->currentTime = time;
        timeline.update(time);
        timeline.render();
        glFinish();
    }
    if (images)
        images->currentTime = shownTime;
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace TimelineWarmUp
