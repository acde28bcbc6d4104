/*
 * Cross-fades two texture windows of one image, a blurred and a sharp rendering of a text, over
 * the same rectangle of the 640 by 480 overlay. update turns the optional Alpha envelope into
 * fade, and render splits fade into the two quads' alphas. Rectangles are held as corners in
 * texture units (the screen in overlay units) and are written and read as x, y, width, height
 * through writeRect and readRect, which invert each other.
 */
#include "effects/TextFadeEffect.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "effects/EffectFields.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/Image.h"

#include <GL/gl.h>

TextFadeEffect::TextFadeEffect() : Effect(EFFECT_TEXT_FADE) {}

TextFadeEffect::~TextFadeEffect()
{
    // Runs this class's release, which frees the held image and deletes the envelope.
    TextFadeEffect::release();
    image.reset();
}

namespace {
// The corners back as x, y, width, height in the units the loader reads.
void writeRect(std::ostream& out, int indent, const char* key, const float* rect, float scale)
{
    // Corners 0, 0, 0.5, 0.25 at scale 256 are written as 0 0 128 64.
    const float xywh[4] = {rect[0] * scale, rect[1] * scale, (rect[2] - rect[0]) * scale, (rect[3] - rect[1]) * scale};
    writeFloats(out, indent, key, xywh, 4);
}
}

bool TextFadeEffect::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, "TextFade", *this))
        return false;
    writeRect(out, indent, "TextRect", textRect, 256.0f);
    writeRect(out, indent, "BlurRect", blurRect, 256.0f);
    writeRect(out, indent, "ScreenRect", screenRect, 1.0f);
    writeImageAlias(out, indent, "Image", image);
    return writeTrack(out, indent, "Alpha", alphaTrack) && writeBlockEnd(out, indent);
}

void TextFadeEffect::setImage(const Ref& handle)
{
    if (handle)
        image = handle;
}

void TextFadeEffect::setAlphaTrack(Envelope* envelope)
{
    replaceTrack(alphaTrack, envelope);
}

bool TextFadeEffect::release()
{
    Effect::release();
    releaseHeldImage(image);
    setAlphaTrack(nullptr);
    return true;
}

void TextFadeEffect::update(float time)
{
    // Without an envelope fade is 1, so only the blurred text shows.
    fade = alphaTrack ? alphaTrack->evaluate(time) : 1.0f;
}

namespace {
void windowQuad(const float* window, const float* screen)
{
    // The window's t1 goes with screen y0 and t0 goes with y1, so t runs against y.
    glTexCoord2f(window[0], window[3]);
    glVertex3f(screen[0], screen[1], 0);
    glTexCoord2f(window[0], window[1]);
    glVertex3f(screen[0], screen[3], 0);
    glTexCoord2f(window[2], window[1]);
    glVertex3f(screen[2], screen[3], 0);
    glTexCoord2f(window[2], window[3]);
    glVertex3f(screen[2], screen[1], 0);
}
}

void TextFadeEffect::render()
{
    Image* picture = image.as<Image>();
    if (fade == 0.0f || !picture)
        return;
    beginEffectOverlay({0, 640, 0, 480, 0, 1});
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Up to 1 the blurred text fades in; above 1 the sharp text takes over.
    const float blurred = fade <= 1.0f ? fade : 1.0f - (fade - 1.0f);
    const float sharp = fade <= 1.0f ? 0.0f : fade - 1.0f;
    picture->bind(GL_TEXTURE0_ARB);
    // Both quads go in one glBegin. Each colour applies to the vertices that follow it, and the
    // blurred quad comes first so the sharp text blends over it.
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, blurred);
    windowQuad(blurRect, screenRect);
    glColor4f(1, 1, 1, sharp);
    windowQuad(textRect, screenRect);
    glEnd();
    picture->unbind(GL_TEXTURE0_ARB);
    endEffectOverlay();
}

Effect* TextFadeEffectLoader::create()
{
    return new TextFadeEffect;
}

namespace {
// x, y, width, height in pixels of a 256 by 256 picture (or in overlay units
// for the screen) into the corners; missing values leave the fields alone.
void readRect(const std::string& line, float* rect, float scale)
{
    // Starts from the current values, so a line with fewer than four numbers keeps the rest.
    // "TextRect 64 32" on corners 0, 0, 0.5, 0.25 keeps width 128 and height 64 and gives corners
    // 0.25, 0.125, 0.75, 0.375.
    float xywh[4] = {rect[0] * scale, rect[1] * scale, (rect[2] - rect[0]) * scale, (rect[3] - rect[1]) * scale};
    int n = scanFloats(line, xywh, 4);
    if (n == 0)
        return;
    rect[0] = xywh[0] / scale;
    rect[1] = xywh[1] / scale;
    rect[2] = (xywh[0] + xywh[2]) / scale;
    rect[3] = (xywh[1] + xywh[3]) / scale;
}
}

bool TextFadeEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    TextFadeEffect* fade = static_cast<TextFadeEffect*>(effect);
    if (contains(line, "TextRect ")) {
        readRect(line, fade->textRect, 256.0f);
    } else if (contains(line, "BlurRect ")) {
        readRect(line, fade->blurRect, 256.0f);
    } else if (contains(line, "ScreenRect ")) {
        readRect(line, fade->screenRect, 1.0f);
    } else if (contains(line, "Image ")) {
        // If no image is found, the current one stays, because setImage ignores null handles.
        fade->setImage(findQuotedImage(line));
    } else if (contains(line, "Alpha {")) {
        // "Alpha { " and "Alpha {" alike; a failed load is dropped silently.
        if (Envelope* envelope = readTrack(in))
            fade->setAlphaTrack(envelope);
    } else {
        return false;
    }
    return true;
}
