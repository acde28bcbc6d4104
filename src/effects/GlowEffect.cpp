/*
 * Glow copies the source render target onto the overlay, then blurs it in the fragment program of
 * "GlowingShader": two rounds of separable passes, each running horizontally into the destination
 * target and vertically back into the source. It then adds the blurred source over the copy with
 * additive blending. The shader is looked up on the first render and kept in glowShader until
 * release hands it back to ShaderMgr. With a target missing or no readable viewport nothing is
 * drawn; without the shader only the plain copy is drawn.
 */
#include "effects/GlowEffect.h"

#include "app/Extensions.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/PBufferImage.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

namespace {
// Texel steps of the eight taps, symmetric about the centre with the centre itself left out.
const float tapOffsets[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
// Multiplies the tap step in the first and second round, so the second round reaches a little
// further.
const float spreads[2] = {1.0f, 1.128f};
}

GlowEffect::GlowEffect() : TargetFilterEffect(EFFECT_GLOW, "Glow") {}

GlowEffect::~GlowEffect()
{
    glowShader.reset();
}

bool GlowEffect::release()
{
    Effect::release();
    if (glowShader && ShaderMgr::instance)
        ShaderMgr::instance->releaseShader(glowShader);
    return true;
}

void GlowEffect::setTaps(float x, float y)
{
    // Without fragment program support the program's locals keep whatever they held.
    if (!GL_ARB_fragment_program_Flag)
        return;
    for (int k = 0; k < 8; ++k)
        glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, k, tapOffsets[k] * x, tapOffsets[k] * y, 0, 0);
}

void GlowEffect::render()
{
    PBufferImage* source = getSrc();
    PBufferImage* scratch = getDst();
    int viewWidth, viewHeight;
    if (!source || !scratch || !readViewport(viewWidth, viewHeight))
        return;
    // Three pixels of the viewport, in texture units.
    const float dx = 512.0f / viewWidth * 3.0f * 0.001953125f;
    const float dy = 512.0f / viewHeight * 3.0f * 0.001953125f;

    beginEffectOverlay({-1, 1, -1, 1, -1, 1});
    // The source as it is.
    glColor4f(1, 1, 1, 1);
    source->bind(GL_TEXTURE0_ARB);
    drawQuad(false, 1, 1);
    source->unbind(GL_TEXTURE0_ARB);

    // Looked up once; a failed lookup is retried on the next render.
    if (!glowShader && ShaderMgr::instance)
        glowShader = ShaderMgr::instance->findShader("GlowingShader");
    if (Shader* shader = glowShader.as<Shader>()) {
        shader->apply();
        // Horizontal into the scratch target, vertical back into the source.
        for (int pass = 0; pass < 2; ++pass) {
            scratch->beginRender(scratch->getWidth(), scratch->getHeight());
            source->bind(GL_TEXTURE0_ARB);
            setTaps(dx * spreads[pass], 0);
            // Only the first horizontal pass is tinted by color; the other passes keep the tint
            // already in the picture.
            if (pass == 0)
                glColor4fv(color);
            else
                glColor4f(1, 1, 1, 1);
            drawQuad(true, 1, 1);
            source->unbind(GL_TEXTURE0_ARB);
            // The viewport size read at the start is passed when each render into a target ends.
            scratch->endRender(viewWidth, viewHeight);

            // The source target is overwritten by the blurred result, which the next pass and the
            // final add read.
            source->beginRender(source->getWidth(), source->getHeight());
            scratch->bind(GL_TEXTURE0_ARB);
            setTaps(0, dy * spreads[pass]);
            glColor4f(1, 1, 1, 1);
            drawQuad(true, 1, 1);
            scratch->unbind(GL_TEXTURE0_ARB);
            source->endRender(viewWidth, viewHeight);
        }
        shader->restore();
        // The blurred picture added onto the surface.
        glEnable(GL_BLEND);
        // One-to-one additive blending, so the glow only brightens what the copy drew.
        glBlendFunc(GL_ONE, GL_ONE);
        source->bind(GL_TEXTURE0_ARB);
        glColor4f(1, 1, 1, 1);
        drawQuad(false, 1, 1);
        source->unbind(GL_TEXTURE0_ARB);
    }
    endEffectOverlay();
}

Effect* GlowEffectLoader::create()
{
    return new GlowEffect;
}
