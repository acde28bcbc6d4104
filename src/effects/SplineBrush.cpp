/*
 * Draws a brush stroke along a path given by two envelopes, x and y over time. update stores the
 * show time, the dissolve value and the animated brush size. render first stamps the brush into
 * the destination alpha at each point walkPath yields, with dissolve as the stamp alpha. It then
 * blends the image so it shows where no stamp landed. walkPath steps from the earlier first key of
 * the two paths, in steps of pathIncrTime, up to the current time and at most MAX_STAMPS times;
 * stampCount runs the same walk without drawing. The loader reads the image keys, the step, the
 * three envelopes and the dissolve.
 */
#include "effects/SplineBrush.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "effects/EffectFields.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/Image2D.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {
// The enum indexes tracks, trackKeys and trackNames in the same order.
enum { BRUSH_SIZE_TRACK, PATH_X_TRACK, PATH_Y_TRACK };
const char* const trackKeys[SplineBrush::TRACK_COUNT] = {"BrushSize {", "PathX {", "PathY {"};
const char* const trackNames[SplineBrush::TRACK_COUNT] = {"brush size", "path x", "path y"};
}

SplineBrush::SplineBrush() : BrushEffect(EFFECT_SPLINE_BRUSH, "SplineBrush") {}

SplineBrush::~SplineBrush()
{
    SplineBrush::release();
}

bool SplineBrush::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, "SplineBrush", *this))
        return false;
    writeImageAlias(out, indent, "Brush", brush);
    writeImageAlias(out, indent, "Image", image);
    writeFloats(out, indent, "PathIncrTime", &pathIncrTime, 1);
    if (!writeTrack(out, indent, "BrushSize", tracks[BRUSH_SIZE_TRACK]))
        return false;
    writeFloats(out, indent, "BrushSize", &brushSize, 1);
    return writeTrack(out, indent, "PathX", tracks[PATH_X_TRACK]) &&
           writeTrack(out, indent, "PathY", tracks[PATH_Y_TRACK]) &&
           writeTrack(out, indent, "Dissolve", dissolveTrack) && writeBlockEnd(out, indent);
}

bool SplineBrush::release()
{
    BrushEffect::release();
    for (int i = 0; i < TRACK_COUNT; ++i)
        setTrack(i, nullptr);
    return true;
}

void SplineBrush::setTrack(int index, Envelope* envelope)
{
    replaceTrack(tracks[index], envelope);
}

void SplineBrush::update(float time)
{
    currentTime = time;
    // Without a dissolve envelope the stamps are drawn at alpha 1; at 0 or below, render draws
    // nothing.
    dissolve = dissolveTrack ? dissolveTrack->evaluate(time) : 1.0f;
    // Without a brush-size envelope the size read from the script stays in force.
    if (tracks[BRUSH_SIZE_TRACK])
        brushSize = tracks[BRUSH_SIZE_TRACK]->evaluate(time);
}

template <class Visit>
int SplineBrush::walkPath(Visit visit) const
{
    const Envelope* pathX = tracks[PATH_X_TRACK];
    const Envelope* pathY = tracks[PATH_Y_TRACK];
    // Paths without keys have no start; a step must move the time on.
    if (!pathX || !pathY || !pathX->first || !pathY->first || !(pathIncrTime > 0.0f))
        return 0;
    // Example: first keys at 2 and 3, a step of 0.5 and a current time of 4 give stamps at 2.5, 3,
    // 3.5 and 4, so four stamps, the last exactly at the current time and none at the start
    // itself.
    float c = std::fmin(pathX->first->time, pathY->first->time);
    int count = 0;
    while (c < currentTime && count < MAX_STAMPS) {
        const float next = c + pathIncrTime;
        if (next == c)
            break; // a step below the float spacing of the path time
        c = next;
        visit(pathX->evaluate(c), pathY->evaluate(c));
        ++count;
    }
    return count;
}

int SplineBrush::stampCount() const
{
    return walkPath([](float, float) {});
}

void SplineBrush::render()
{
    Image* picture = image.as<Image>();
    Image* stamp = brush.as<Image>();
    // Written as !(dissolve > 0) so that a NaN dissolve also skips drawing.
    if (!picture || !stamp || !(dissolve > 0.0f))
        return;
    beginEffectOverlay({0, 640, 0, 480, -1, 1}, OVERLAY_KEEP_CULL);

    // The stroke into the destination alpha.
    clearDestinationAlpha();
    stamp->bind(GL_TEXTURE0_ARB);
    glEnable(GL_BLEND);
    // Additive into the destination alpha, so overlapping stamps add up.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, dissolve);
    // The stamp is given half the brush size, so a brushSize of 32 passes 16; every stamp is
    // emitted between this glBegin and glEnd.
    const float g = brushSize * 0.5f;
    walkPath([g](float x, float y) { BrushEffect::stamp(x, y, g); });
    glEnd();
    stamp->unbind(GL_TEXTURE0_ARB);
    // All colour channels are enabled again before the image pass.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The image where the stroke has not been.
    picture->bind(GL_TEXTURE0_ARB);
    glEnable(GL_BLEND);
    // The result is image times (1 minus destination alpha) plus frame times destination alpha:
    // where the stroke reached alpha 1 the frame stays, and where alpha is 0 the image shows.
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    glColor4fv(color);
    // A rectangle texture is addressed in texels.
    const Image2D* texels = picture->getTarget() == GL_TEXTURE_RECTANGLE_ARB ? dynamic_cast<Image2D*>(picture) : nullptr;
    overlayQuad(texels ? float(texels->getWidth()) : 1.0f, texels ? float(texels->getHeight()) : 1.0f);
    glDisable(GL_BLEND);
    picture->unbind(GL_TEXTURE0_ARB);
    endEffectOverlay(OVERLAY_KEEP_CULL);
}

Effect* SplineBrushLoader::create()
{
    return new SplineBrush;
}

bool SplineBrushLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    SplineBrush* spline = static_cast<SplineBrush*>(effect);
    if (onPictureKey(line, *spline))
        return true;
    if (contains(line, "PathIncrTime ")) {
        // A step of 0 or less stamps nothing; one that is not finite is not taken.
        readKeyFloats(line, &spline->pathIncrTime, 1);
        return true;
    }
    for (int i = 0; i < SplineBrush::TRACK_COUNT; ++i) {
        // Tested on the path-x pass, after the "BrushSize {" key of index 0 had its chance, so the
        // envelope key wins over the plain value line.
        if (i == PATH_X_TRACK && contains(line, "BrushSize ")) {
            // The number after the envelope key.
            scanFloats(line, &spline->brushSize, 1);
            return true;
        }
        if (!contains(line, trackKeys[i]))
            continue;
        Envelope* envelope = readTrack(in);
        // A track that fails to read is logged, the line still counts as handled, and any earlier
        // envelope stays in place.
        if (envelope)
            spline->setTrack(i, envelope);
        else if (Logger::instance)
            Logger::instance->printf("ERROR! SplineBrush \"%s\" unable to load %s track", spline->getName().c_str(),
                trackNames[i]);
        return true;
    }
    if (onDissolveKey(line, in, *spline))
        return true;
    // Any line no key accepted stops the loading with an exception.
    throw std::runtime_error("SplineBrushLoader unknown token:" + line);
}
