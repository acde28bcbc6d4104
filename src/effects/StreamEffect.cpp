#include "effects/StreamEffect.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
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
    if (texture != video)
        delete video;
    video = texture;
}

void StreamEffect::setAlphaTrack(Envelope* envelope)
{
    if (envelope != alphaTrack)
        delete alphaTrack;
    alphaTrack = envelope;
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

void StreamEffect::update(float time)
{
    alpha = alphaTrack ? alphaTrack->evaluate(time) : 1.0f;
    if (!video)
        return;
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
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, alpha);

    video->bind(GL_TEXTURE0_ARB);
    const float x = rectX, y = rectY, w = rectWidth, h = rectHeight;
    const float s0 = texRect[0], t0 = texRect[1], s1 = texRect[2], t1 = texRect[3];
    glBegin(GL_QUADS);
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

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

bool StreamEffect::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Stream {\n";
    if (!Effect::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    out << "TexRect\t" << texRect[0] << " " << texRect[1] << " " << texRect[2] << " " << texRect[3] << "\n";
    writeIndent(out, indent + 1);
    out << "Rect\t" << rectX << " " << rectY << " " << rectWidth << " " << rectHeight << "\n";
    if (video) {
        writeIndent(out, indent + 1);
        out << "Stream\t\"" << video->getName() << "\"\n";
    }
    if (alphaTrack) {
        writeIndent(out, indent + 1);
        out << "Alpha {\n";
        if (!alphaTrack->write(out, indent + 2))
            return false;
        writeIndent(out, indent + 1);
        out << "}\n";
    }
    writeIndent(out, indent);
    out << "}\n";
    return true;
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
        float* r = stream->texRect;
        std::sscanf(line.c_str(), "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
        return true;
    }
    if (contains(line, "Rect ")) {
        std::sscanf(line.c_str(), "%*s %f %f %f %f", &stream->rectX, &stream->rectY, &stream->rectWidth,
            &stream->rectHeight);
        return true;
    }
    if (contains(line, "Stream ")) {
        auto video = std::make_unique<VideoTexture>();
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
    return false;
}
