/*
 * Draws the source target onto the current surface, then blurs it by ping-ponging between source
 * and destination targets eight times, and adds the result on top in the effect's colour. Each
 * pass copies the picture opaque and then blends an enlarged copy over it at half alpha.
 */
#include "effects/BlurEffect.h"

#include "app/Extensions.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/PBufferImage.h"

#include <utility>

namespace {
// The scale of pass k is 1 + 2^-k: 2 for k = 0, 1.0078125 for k = 7.
const float passScales[8] = {2.0f, 1.5f, 1.25f, 1.125f, 1.0625f, 1.03125f, 1.015625f, 1.0078125f};
}

BlurEffect::BlurEffect() : TargetFilterEffect(EFFECT_BLUR, "Blur") {}

void BlurEffect::render()
{
    int viewWidth, viewHeight;
    if (!getSrc() || !getDst() || !readViewport(viewWidth, viewHeight))
        return;
    beginEffectOverlay({-320, 320, -240, 240, -1, 1});
    // The source as it is.
    PBufferImage* from = getSrc();
    PBufferImage* to = getDst();
    glColor4f(1, 1, 1, 1);
    from->bind(GL_TEXTURE0_ARB);
    drawQuad(false, 320, 240);
    from->unbind(GL_TEXTURE0_ARB);

    // Eight passes, the widest first; the last one writes the source.
    for (int k = 7; k >= 0; --k) {
        to->beginRender(to->getWidth(), to->getHeight());
        from->bind(GL_TEXTURE0_ARB);
        glColor4f(1, 1, 1, 1);
        drawQuad(true, 320, 240);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, 0.5f);
        drawQuad(true, 320 * passScales[k], 240 * passScales[k]);
        glDisable(GL_BLEND);
        from->unbind(GL_TEXTURE0_ARB);
        // Ending the pass puts the viewport back to the size read before the passes.
        to->endRender(viewWidth, viewHeight);
        std::swap(from, to);
    }

    // The blurred picture added onto the surface in the colour.
    from->bind(GL_TEXTURE0_ARB);
    glEnable(GL_BLEND);
    // Additive blend: the blurred picture only brightens what the surface already holds.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4fv(color);
    drawQuad(false, 320, 240);
    from->unbind(GL_TEXTURE0_ARB);
    glDisable(GL_BLEND);
    endEffectOverlay();
}

Effect* BlurEffectLoader::create()
{
    return new BlurEffect;
}
