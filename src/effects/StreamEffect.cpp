/*
 * Plays a VideoTexture on a rectangle of a 640 by 480 overlay. update evaluates the alpha envelope
 * and advances the video by the show time that has passed since the previous update. render binds
 * the current frame and draws it as one blended quad with the texRect coordinates, and draws
 * nothing at zero alpha. The effect owns both the video and the envelope. keepState saves and
 * restores the video's own state together with the last time and alpha. The loader opens the video
 * as soon as its line is read, with TEXTURE_SIDE for both sizes.
 */
#include "effects/StreamEffect.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "effects/VideoTexture.h"

#include <GL/gl.h>

#include <cstdio>
#include <memory>

namespace {

const int TEXTURE_SIDE = 256;

} // namespace

StreamEffect::StreamEffect() : Effect(EFFECT_STREAM) {}

StreamEffect::~StreamEffect()
{
    delete video;
    delete alphaTrack;
}

void StreamEffect::setVideo(VideoTexture* texture)
{
    // Passing the video already held keeps it instead of deleting it.
    if (texture != video)
        delete video;
    video = texture;
}

void StreamEffect::setAlphaTrack(Envelope* envelope)
{
    replaceTrack(alphaTrack, envelope);
}

bool StreamEffect::release()
{
    Effect::release();
    delete video;
    video = nullptr;
    delete alphaTrack;
    alphaTrack = nullptr;
    return true;
}

KeptState StreamEffect::keepState()
{
    return keptTogether({Effect::keepState(), video ? video->keepState() : KeptState(),
                         [this, time = lastTime, kept = alpha] {
                             lastTime = time;
                             alpha = kept;
                         }});
}

void StreamEffect::update(float time)
{
    alpha = alphaTrack ? alphaTrack->evaluate(time) : 1.0f;
    if (!video)
        return;
    // A lastTime of 0 means not started, so the first update advances by 0.001; for example, a
    // first update at time 10 sets lastTime to 9.999.
    if (lastTime == 0.0f)
        lastTime = time - 0.001f;
    const float elapsed = time - lastTime;
    lastTime = time;
    video->advance(elapsed);
}

void StreamEffect::render()
{
    if (alpha == 0.0f || !video)
        return;
    // Depth writes are left as they are.
    beginEffectOverlay({0, 640, 0, 480, 0, 1}, OVERLAY_KEEP_DEPTH_MASK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, alpha);

    video->bind(GL_TEXTURE0_ARB);
    const float x = rectX, y = rectY, w = rectWidth, h = rectHeight;
    const float s0 = texRect[0], t0 = texRect[1], s1 = texRect[2], t1 = texRect[3];
    glBegin(GL_QUADS);
    // With the default texRect 0 1 1 0, the bottom corners take t 0 and the top corners take t 1.
    glTexCoord2f(s0, t1);
    glVertex3f(x, y, 0);
    glTexCoord2f(s0, t0);
    glVertex3f(x, y + h, 0);
    glTexCoord2f(s1, t0);
    glVertex3f(x + w, y + h, 0);
    glTexCoord2f(s1, t1);
    glVertex3f(x + w, y, 0);
    glEnd();
    video->unbind(GL_TEXTURE0_ARB);
    endEffectOverlay(OVERLAY_KEEP_DEPTH_MASK);
}

bool StreamEffect::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, "Stream", *this))
        return false;
    writeFloats(out, indent, "TexRect", texRect, 4);
    // Rect is written in the same x, y, width, height order the loader reads it back in.
    const float rect[4] = {rectX, rectY, rectWidth, rectHeight};
    writeFloats(out, indent, "Rect", rect, 4);
    if (video) {
        writeIndent(out, indent + 1);
        out << "Stream\t\"" << video->getName() << "\"\n";
    }
    if (!writeTrack(out, indent, "Alpha", alphaTrack))
        return false;
    return writeBlockEnd(out, indent);
}

Effect* StreamEffectLoader::create()
{
    return new StreamEffect;
}

bool StreamEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    StreamEffect* stream = static_cast<StreamEffect*>(effect);
    if (contains(line, "TexRect ")) {
        scanFloats(line, stream->texRect, 4);
        return true;
    }
    // TexRect lines are tested first because they also contain "Rect ".
    if (contains(line, "Rect ")) {
        float* const fields[4] = {&stream->rectX, &stream->rectY, &stream->rectWidth, &stream->rectHeight};
        scanFloats(line, fields, 4);
        return true;
    }
    if (contains(line, "Stream ")) {
        auto video = std::make_unique<VideoTexture>();
        // A video that does not open refuses the line, and the unique_ptr deletes it.
        if (!video->open(quoted(line), TEXTURE_SIDE, TEXTURE_SIDE))
            return false;
        stream->setVideo(video.release());
        return true;
    }
    // Also without the trailing blank: a line that looks right must not end the script.
    if (contains(line, "Alpha {")) {
        if (Envelope* envelope = readTrack(in))
            stream->setAlphaTrack(envelope);
        return true;
    }
    // Any other line is refused.
    return false;
}
