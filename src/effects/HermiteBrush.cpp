/*
 * Stamps a brush texture along a Hermite spline of timed points into the destination alpha,
 * covering only the part of the curve whose times the elapsed effect time has reached, then draws
 * the image in the draw mode. addPoint keeps points in time order, and init computes the tangents,
 * so tangents are right only after init or computeTangents has run after the last addPoint.
 * walkSpline is the walk used both by render for stamping and by stampCentres for the centre list,
 * so both give the same stamps. The loader reads the fields and a "Spline {" sub-block of Point
 * lines.
 */
#include "effects/HermiteBrush.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "core/LineScan.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/DrawMode.h"
#include "render/Image.h"

#include <GL/gl.h>

#include <algorithm>
#include <stdexcept>

HermiteBrush::HermiteBrush() : BrushEffect(EFFECT_HERMITE_BRUSH, "HermiteBrush") {}

HermiteBrush::~HermiteBrush()
{
    HermiteBrush::release();
}

bool HermiteBrush::init()
{
    Effect::init();
    computeTangents();
    return true;
}

bool HermiteBrush::release()
{
    BrushEffect::release();
    points.clear();
    return true;
}

void HermiteBrush::addPoint(float x, float y, float time)
{
    // upper_bound puts a new point after all points of equal time.
    auto at = std::upper_bound(points.begin(), points.end(), time,
        [](float t, const SplinePoint& point) { return t < point.time; });
    points.insert(at, SplinePoint{x, y, 0, 0, time});
}

void HermiteBrush::computeTangents()
{
    // With the default tension and bias of 1, c is -0.5.
    const float c = (1.0f - tension - bias) * 0.5f;
    const size_t n = points.size();
    std::vector<SplinePoint> old = points;
    for (size_t i = 0; i < n; ++i) {
        const SplinePoint& p = old[i];
        // End points use themselves as their missing neighbour, so their tangent is c times the
        // one existing chord.
        const SplinePoint& q = old[i ? i - 1 : i];
        const SplinePoint& r = old[i + 1 < n ? i + 1 : i];
        // (p - q) + (r - p) is r - q: with x values 0, 10 and 30 and c = -0.5, the middle tangentX
        // is -15.
        points[i].tangentX = c * ((p.x - q.x) + (r.x - p.x));
        points[i].tangentY = c * ((p.y - q.y) + (r.y - p.y));
    }
}

void HermiteBrush::update(float time)
{
    // Time since the effect's start; walkSpline compares it with the point times.
    elapsed = time - start;
    // Without a Dissolve track the stroke keeps full opacity.
    dissolve = dissolveTrack ? dissolveTrack->evaluate(time) : 1.0f;
}

template <class Visit>
void HermiteBrush::walkSpline(Visit visit) const
{
    // No points or no divisions means no stamps.
    if (points.empty() || numSegDivs <= 0)
        return;
    const int D = numSegDivs;
    const float T = elapsed;
    float v = points.front().time;
    int stamps = 0;
    // Each segment the elapsed time has reached, at least one stamp each;
    // v runs on across segments.
    for (size_t k = 0; k < points.size() && T >= points[k].time && stamps < MAX_STAMPS; ++k) {
        const SplinePoint& p = points[k];
        // The last point pairs with itself, so its segment stamps D times at that point while v
        // stops advancing.
        const SplinePoint& s = points[k + 1 < points.size() ? k + 1 : k];
        float u = 0.0f;
        for (int step = 0; step < D; ++step) {
            const float u2 = u * u, u3 = u2 * u;
            // Hermite basis: h1 and h2 weight the two points, h3 and h4 their tangents; at u = 0
            // the stamp is exactly at p.
            const float h1 = 2 * u3 - 3 * u2 + 1, h2 = 3 * u2 - 2 * u3, h3 = u3 - 2 * u2 + u, h4 = u3 - u2;
            visit(h1 * p.x + h2 * s.x + h3 * p.tangentX + h4 * s.tangentX,
                h1 * p.y + h2 * s.y + h3 * p.tangentY + h4 * s.tangentY);
            ++stamps;
            v += (s.time - p.time) / float(D);
            u += 1.0f / float(D);
            // Example: points at times 0 and 2, D = 4, elapsed 1. The first stamp is at u 0 with v
            // becoming 0.5, the second at u 0.25 with v reaching 1, which stops the segment. The
            // next point's time 2 exceeds elapsed, so two stamps are drawn.
            if (u >= 1.0f || !(v < T) || stamps >= MAX_STAMPS)
                break;
        }
    }
}

std::vector<float> HermiteBrush::stampCentres() const
{
    std::vector<float> centres;
    walkSpline([&centres](float x, float y) {
        centres.push_back(x);
        centres.push_back(y);
    });
    return centres;
}

void HermiteBrush::render()
{
    Image* stamp = brush.as<Image>();
    Image* picture = image.as<Image>();
    beginEffectOverlay({0, 640, 0, 480, -1, 1}, OVERLAY_KEEP_CULL);

    // The stroke into the destination alpha, faded in over the span.
    clearDestinationAlpha();
    if (stamp) {
        stamp->bind(GL_TEXTURE0_ARB);
        setBlendMode(static_cast<DrawMode>(drawMode));
        glBegin(GL_QUADS);
        // spanFraction(elapsed) times dissolve fades the whole stroke at once.
        glColor4f(color[0], color[1], color[2], spanFraction(elapsed) * dissolve);
        const float g = brushSize * 0.5f;
        walkSpline([g](float x, float y) { BrushEffect::stamp(x, y, g); });
        glEnd();
        stamp->unbind(GL_TEXTURE0_ARB);
    }
    // Writes to all four colour channels are enabled again before the image draws.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The image in the draw mode; the stroke stays in the destination alpha
    // for what draws after.
    if (picture) {
        picture->bind(GL_TEXTURE0_ARB);
        setBlendMode(static_cast<DrawMode>(drawMode));
        glColor4fv(color);
        overlayQuad(1, 1);
        picture->unbind(GL_TEXTURE0_ARB);
    }
    endDrawMode();
    endEffectOverlay(OVERLAY_KEEP_CULL);
}

bool HermiteBrush::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, "HermiteBrush", *this))
        return false;
    writeImageAlias(out, indent, "Brush", brush);
    writeImageAlias(out, indent, "Image", image);
    writeFloats(out, indent, "Tension", &tension, 1);
    writeFloats(out, indent, "Bias", &bias, 1);
    writeFloats(out, indent, "Color", color, 4);
    writeIndent(out, indent + 1);
    out << "NumSegDivs\t" << numSegDivs << "\n";
    writeFloats(out, indent, "BrushSize", &brushSize, 1);
    if (!points.empty()) {
        writeIndent(out, indent + 1);
        out << "Spline {\n";
        for (const SplinePoint& p : points) {
            const float values[3] = {p.time, p.x, p.y};
            // Written one level deeper than the Spline line, as time, x and y, the order
            // readSpline reads them back.
            writeFloats(out, indent + 1, "Point", values, 3);
        }
        writeIndent(out, indent + 1);
        out << "}\n";
    }
    return writeTrack(out, indent, "Dissolve", dissolveTrack) && writeBlockEnd(out, indent);
}

Effect* HermiteBrushLoader::create()
{
    return new HermiteBrush;
}

void HermiteBrushLoader::readSpline(std::istream& in, HermiteBrush& brush)
{
    // Points up to the first other line; the end of the stream keeps them.
    while (!in.fail() && !in.bad()) {
        std::string line = readLine(in);
        if (line.empty() && in.eof())
            return;
        if (contains(line, "Point ")) {
            float t, x, y;
            if (scanLine(line, "%*s %f %f %f", &t, &x, &y) == 3)
                brush.addPoint(x, y, t);
            continue;
        }
        if (contains(line, "}"))
            return;
        throw std::runtime_error("HermiteBrushLoader unknown spline token:" + line);
    }
}

bool HermiteBrushLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    HermiteBrush* hermite = static_cast<HermiteBrush*>(effect);
    if (onPictureKey(line, *hermite))
        return true;
    if (contains(line, "Tension ")) {
        scanFloats(line, &hermite->tension, 1);
    } else if (contains(line, "Bias ")) {
        scanFloats(line, &hermite->bias, 1);
    } else if (contains(line, "Color ")) {
        scanFloats(line, hermite->color, 4);
    } else if (contains(line, "NumSegDivs ")) {
        int value;
        if (scanLine(line, "%*s %d", &value) == 1) {
            // Accepts 1 through MAX_SEG_DIVS; a line without an integer leaves numSegDivs
            // unchanged.
            if (value <= 0 || value > HermiteBrush::MAX_SEG_DIVS)
                throw std::runtime_error("HermiteBrushLoader bad segment count:" + line);
            hermite->numSegDivs = value;
        }
    } else if (contains(line, "BrushSize ")) {
        scanFloats(line, &hermite->brushSize, 1);
    } else if (contains(line, "Spline {")) {
        readSpline(in, *hermite);
    } else if (!onDissolveKey(line, in, *hermite)) {
        throw std::runtime_error("HermiteBrushLoader unknown token:" + line);
    }
    return true;
}
