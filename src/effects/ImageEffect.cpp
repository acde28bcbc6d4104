/*
 * ImageEffect draws a textured quad in the 640 by 480 overlay, placed at its position, turned and
 * scaled about its pivot. Eight optional envelope tracks drive alpha, position, pivot, rotation
 * and scale on each update. Tracks are addressed by index, and trackKeys, trackNames, trackSlot
 * and trackField all share one order, so index 0 is the alpha track that sets color[3]. The effect
 * owns its envelopes: setTrack deletes the one it replaces, and release deletes them all and hands
 * the image back to ImageMgr. The loader fills fields from the lines of an "Image {" block and
 * reports unknown lines with false.
 */
#include "effects/ImageEffect.h"

#include "anim/Envelope.h"
#include "core/LineScan.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/DrawMode.h"
#include "render/Image.h"
#include "render/ImageMgr.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cstdio>

// Script keys, written by writeFields and matched with " {" appended by the loader.
const char* const ImageEffect::trackKeys[TRACK_COUNT] = {
    "Alpha", "PositionX", "PositionY", "PivotX", "PivotY", "Rotation", "ScaleX", "ScaleY",
};
// The same tracks worded for error messages.
const char* const ImageEffect::trackNames[TRACK_COUNT] = {
    "alpha", "position x", "position y", "pivot x", "pivot y", "rotation", "scale x", "scale y",
};

ImageEffect::ImageEffect() : ImageEffect(EFFECT_IMAGE) {}

ImageEffect::ImageEffect(int typeId) : Effect(typeId) {}

ImageEffect::~ImageEffect()
{
    ImageEffect::release();
    image.reset();
}

// index must lie in 0 to TRACK_COUNT - 1; the array is not bounds-checked.
Envelope** ImageEffect::trackSlot(int index)
{
    Envelope** tracks[TRACK_COUNT] = {&alphaTrack, &positionXTrack, &positionYTrack, &pivotXTrack,
        &pivotYTrack, &rotationTrack, &scaleXTrack, &scaleYTrack};
    return tracks[index];
}

const Envelope* ImageEffect::getTrack(int index) const
{
    return *const_cast<ImageEffect*>(this)->trackSlot(index);
}

float* ImageEffect::trackField(int index)
{
    float* fields[TRACK_COUNT] = {&color[3], &positionX, &positionY, &pivotX, &pivotY, &rotation, &scaleX, &scaleY};
    return fields[index];
}

void ImageEffect::setTrack(int index, Envelope* envelope)
{
    // Passing the current envelope keeps it; nullptr deletes the envelope and clears the slot,
    // which is how deleteTracks empties all eight.
    Envelope** slot = trackSlot(index);
    if (*slot != envelope)
        delete *slot;
    *slot = envelope;
}

void ImageEffect::deleteTracks()
{
    for (int i = 0; i < TRACK_COUNT; ++i)
        setTrack(i, nullptr);
}

void ImageEffect::setImage(const Ref& handle)
{
    // An empty handle leaves the current image in place, so a failed lookup does not clear it.
    if (handle)
        image = handle;
}

void ImageEffect::setColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

bool ImageEffect::init()
{
    Effect::init();
    return true;
}

bool ImageEffect::release()
{
    Effect::release();
    if (image && ImageMgr::instance)
        ImageMgr::instance->releaseImage(image);
    deleteTracks();
    return true;
}

void ImageEffect::update(float time)
{
    // Fields with a track are overwritten on each update; the others keep their script values.
    for (int i = 0; i < TRACK_COUNT; ++i)
        if (const Envelope* envelope = getTrack(i))
            *trackField(i) = envelope->evaluate(time);
}

void ImageEffect::render()
{
    // Overlay state: no lighting, depth or culling, the 640 by 480 volume;
    // the quad at its position, turned and scaled about the pivot.
    beginEffectOverlay({0, 640, 0, 480, -1, 1});
    placeInOverlay(positionX, positionY, pivotX, pivotY, rotation, scaleX, scaleY);

    // Draw mode, colour and picture; transparent texels are dropped.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    setBlendMode(static_cast<DrawMode>(drawMode));
    // In multiply mode red, green and blue are replaced by alpha, so the picture is scaled by
    // alpha alone; the change stays in color.
    if (drawMode == MULTIPLY)
        color[0] = color[1] = color[2] = color[3];
    glColor4fv(color);
    Image* picture = static_cast<Image*>(image.get());
    if (picture)
        picture->bind(GL_TEXTURE0_ARB);

    // The quad, centred on the placed origin, with the texture rectangle.
    const float hw = width * 0.5f;
    const float hh = height * 0.5f;
    glBegin(GL_QUADS);
    glTexCoord2f(texRect[0], texRect[3]);
    glVertex2f(-hw, -hh);
    glTexCoord2f(texRect[0], texRect[1]);
    glVertex2f(-hw, hh);
    glTexCoord2f(texRect[2], texRect[1]);
    glVertex2f(hw, hh);
    glTexCoord2f(texRect[2], texRect[3]);
    glVertex2f(hw, -hh);
    glEnd();

    // Undo in reverse: picture, draw mode, overlay state.
    if (picture)
        picture->unbind(GL_TEXTURE0_ARB);
    endDrawMode();
    endEffectOverlay();
}

bool ImageEffect::writeFields(std::ostream& out, int indent) const
{
    writeIndent(out, indent + 1);
    out << "TexRect\t" << texRect[0] << " " << texRect[1] << " " << texRect[2] << " " << texRect[3] << "\n";
    writeIndent(out, indent + 1);
    // Written from positionX and positionY, so a value set by a track in update is what gets
    // written.
    out << "Rect\t" << positionX << " " << positionY << " " << width << " " << height << "\n";
    writeImageAlias(out, indent, "Image", image);
    for (int i = 0; i < TRACK_COUNT; ++i) {
        if (!writeTrack(out, indent, trackKeys[i], getTrack(i)))
            return false;
    }
    writeIndent(out, indent + 1);
    out << "Color\t" << color[0] << " " << color[1] << " " << color[2] << " " << color[3] << "\n";
    return true;
}

bool ImageEffect::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Image {\n";
    if (!Effect::write(out, indent) || !writeFields(out, indent))
        return false;
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

namespace {
// Values missing from the line leave the fields unchanged.
void readFour(const std::string& line, float* a, float* b, float* c, float* d)
{
    float r[4];
    int n = scanLine(line, "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
    float* fields[4] = {a, b, c, d};
    for (int i = 0; i < n; ++i)
        *fields[i] = r[i];
}
}

Effect* ImageEffectLoader::create()
{
    return new ImageEffect;
}

bool ImageEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    ImageEffect* image = static_cast<ImageEffect*>(effect);
    // Tested before "Rect " because "TexRect " also contains "Rect ".
    if (contains(line, "TexRect ")) {
        readFour(line, &image->texRect[0], &image->texRect[1], &image->texRect[2], &image->texRect[3]);
        return true;
    }
    if (contains(line, "Rect ")) {
        readFour(line, &image->positionX, &image->positionY, &image->width, &image->height);
        return true;
    }
    if (contains(line, "Image ")) {
        std::string key = quoted(line);
        // With no ImageMgr or no match the error is logged and the previous image stays.
        Ref found = ImageMgr::instance ? ImageMgr::instance->findImage(key) : Ref();
        if (found)
            image->setImage(found);
        else if (Logger::instance)
            Logger::instance->printf("ERROR! ImageEffect \"%s\" unable to find image \"%s\"",
                image->getName().c_str(), key.c_str());
        return true;
    }
    for (int i = 0; i < ImageEffect::TRACK_COUNT; ++i) {
        if (!contains(line, std::string(ImageEffect::trackKeys[i]) + " {"))
            continue;
        // A track that fails to read is logged and leaves the existing envelope in place.
        Envelope* envelope = readTrack(in);
        if (envelope)
            image->setTrack(i, envelope);
        else if (Logger::instance)
            Logger::instance->printf("ERROR! ImageEffect \"%s\" unable to load %s track", image->getName().c_str(),
                ImageEffect::trackNames[i]);
        return true;
    }
    if (contains(line, "Color ")) {
        float* c = image->color;
        readFour(line, &c[0], &c[1], &c[2], &c[3]);
        image->setColor(c[0], c[1], c[2], c[3]);
        return true;
    }
    // Any other line is left to the caller, reported with false.
    return false;
}
