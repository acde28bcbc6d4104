/*
 * Covers the unit square with an (N + 1) by (N + 1) grid of points whose texture coordinates are
 * warped by one numbered formula, scaled and mapped into a texture window, then drawn in one
 * indexed call. init clamps the resolution, sizes the grid, has buildQuads make the fixed
 * positions and corner lists, and fills the coordinates once or through update; update
 * re-evaluates the tracks, recomputing the grid only when a scale is animated. render picks
 * triangles or quads from the polygon mode and draws from buffer objects when present, else from
 * client memory. The loader fills fields and tracks from script lines, and write emits them in the
 * same keys.
 */
#include "effects/DiffusionEffect.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "core/LineScan.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/DrawMode.h"
#include "render/Image.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

// Indexed by the track enum below: 0 alpha, 1 scale x, 2 scale y.
const char* const DiffusionEffect::trackKeys[TRACK_COUNT] = {"Alpha", "ScaleX", "ScaleY"};
const char* const DiffusionEffect::trackNames[TRACK_COUNT] = {"alpha", "scale x", "scale y"};

namespace {

enum { ALPHA_TRACK, SCALE_X_TRACK, SCALE_Y_TRACK };

// One point's warp; s and t come in as i / (M - 1), j / (M - 1).
void warp(int type, int i, int j, int M, float kx, float ky, float& s, float& t)
{
    // h is the integer half and m the float half of the point count; for M = 11, h is 5 and m is
    // 5.5, so i - h is 0 at the middle point while float(i) - m is half a step off.
    const int h = M / 2;
    const float m = float(M) * 0.5f;
    // Shifts s and t so the grid's middle (0.5, 0.5) is the origin while the step runs, then
    // shifts back; rotations and scalings inside therefore pivot about the middle.
    auto centred = [&](auto step) {
        s -= 0.5f;
        t -= 0.5f;
        step();
        s += 0.5f;
        t += 0.5f;
    };
    // Scales each coordinate by the cosine of its index distance from the middle; with kx and ky
    // at 0 every cosine is 1 and nothing moves.
    auto deform7 = [&] {
        s = s * std::cos(float(i - h) * kx * 0.06981317f);
        t = t * std::cos(float(j - h) * ky * 0.06981317f);
    };
    switch (type) {
    case 0:
        // Shifts the whole grid; kx = 1 moves every s by 0.01.
        s += kx * 0.01f;
        t += ky * 0.01f;
        break;
    case 1:
        // Pushes points away from the middle in proportion to their index distance from it, by kx
        // and ky thousandths per step.
        s += (float(i) - m) * kx * 0.001f;
        t += (float(j) - m) * ky * 0.001f;
        break;
    case 2:
        // Not centred and multiplicative, so kx = 0 collapses every s to 0.
        s = std::cos(float(i + j - M) * 0.06283186f) * kx * s;
        t = std::cos(float(i - j) * 0.03141593f) * ky * t;
        break;
    case 3:
        // First spreads the points outward, then rotates each about the middle by an angle set by
        // its row and column, scaling the result by kx and ky.
        s += (float(i) - m) * 0.003f;
        t += (float(j) - m) * 0.003f;
        centred([&] {
            const float c = std::cos(float(i - h + 1) * 0.09817477f);
            const float n = std::sin(float(j - h + 1) * 0.09817477f);
            const float s2 = (c * s - n * t) * kx;
            t = (c * t + n * s) * ky;
            s = s2;
        });
        break;
    case 4:
        centred([&] {
            // Rotates each point about the middle by angles that grow with its distance r from the
            // middle; kx and ky scale the two angles separately.
            const float r = std::sqrt((float(i) - m) * (float(i) - m) + (float(j) - m) * (float(j) - m));
            const float c = std::cos(r * kx * 0.049087387f);
            const float n = std::sin(r * ky * 0.049087387f);
            const float s2 = c * s - n * t;
            t = n * s + c * t;
            s = s2;
        });
        break;
    case 5:
        centred([&] {
            const float c = std::cos(float(j - h) * 0.06981317f);
            // Its own warp is followed by deform7's scaling inside the same centred step.
            s = std::cos(float(i + j - M) * 0.06981317f) * kx * s;
            t = ky * t * c * c * c;
            deform7();
        });
        break;
    case 6:
        centred(deform7);
        break;
    case 7:
        centred([&] {
            // A rotation growing with radius, plus an offset driven by the cosine of the column or
            // row index.
            const float r = std::sqrt((float(i) - m) * (float(i) - m) + (float(j) - m) * (float(j) - m)) *
                            0.024543693f;
            const float c = std::cos(r);
            const float n = std::sin(r);
            const float s2 = c * s + n * t + std::cos(float(j - h)) * kx * 0.03225f;
            t = n * s + c * t + std::cos(float(i - h)) * ky * 0.03225f;
            s = s2;
        });
        break;
    case 8:
    case 9:
        centred([&] {
            // Types 8 and 9 share the code, swapping which index drives the cosine and which the
            // sine.
            const float c = std::cos(float(type == 8 ? j - h : i - h));
            const float n = std::sin(float(type == 8 ? i - h : j - h));
            const float s2 = s + kx * (c * s + n * t);
            t = t + ky * (n * s + c * t);
            s = s2;
        });
        break;
    default:
        // DEFORM_NONE (-1) and any out-of-range type leave s and t as the plain grid.
        break; // none
    }
}

} // namespace

DiffusionEffect::DiffusionEffect() : Effect(EFFECT_DIFFUSION)
{
    // Mode per corner list, fixed here; buildQuads fills the indices each list is drawn with.
    filledCorners.mode = GL_TRIANGLES;
    outlinedCorners.mode = GL_QUADS;
}

DiffusionEffect::~DiffusionEffect()
{
    // Frees the tracks, buffer objects and held image, and resets the fields before the handle
    // itself is dropped.
    DiffusionEffect::release();
    image.reset();
}

bool DiffusionEffect::bindGridBuffers(GridCorners& corners)
{
    // False tells render to draw from client memory instead.
    if (!GL_ARB_vertex_buffer_object_Flag)
        return false;
    // The position and coordinate buffers are made together and uploaded once; after
    // deleteGridBuffers zeroes the names they are made again from the rebuilt arrays, which
    // already carry the current coordinates.
    if (!positionBuffer) {
        glGenBuffersARB(1, &positionBuffer);
        glGenBuffersARB(1, &coordBuffer);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, positionBuffer);
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(positions.size() * sizeof(float)), positions.data(),
            GL_STATIC_DRAW_ARB);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, coordBuffer);
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(grid.size() * sizeof(float)), grid.data(),
            GL_DYNAMIC_DRAW_ARB);
        coordsChanged = false;
    }
    // Each corner list gets its own index buffer the first time it is drawn.
    if (!corners.buffer) {
        glGenBuffersARB(1, &corners.buffer);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, corners.buffer);
        glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(corners.indices.size() * sizeof(unsigned)),
            corners.indices.data(), GL_STATIC_DRAW_ARB);
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, coordBuffer);
    // Re-uploads the coordinates only when computeGrid has changed them since the last write.
    if (coordsChanged)
        glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(grid.size() * sizeof(float)), grid.data());
    coordsChanged = false;
    // Each pointer call captures the array buffer bound at that moment, so texture coordinates
    // must be set while coordBuffer is bound and positions while positionBuffer is.
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, positionBuffer);
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    // Left bound so the draw's null index pointer reads from offset 0 of this buffer; render
    // unbinds it afterwards.
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, corners.buffer);
    return true;
}

void DiffusionEffect::deleteGridBuffers()
{
    // A nonzero positionBuffer means the buffers were made; the four names are deleted together,
    // and GL ignores any zero among them.
    if (positionBuffer && glDeleteBuffersARB) {
        const GLuint buffers[4] = {positionBuffer, coordBuffer, filledCorners.buffer, outlinedCorners.buffer};
        glDeleteBuffersARB(4, buffers);
    }
    positionBuffer = coordBuffer = filledCorners.buffer = outlinedCorners.buffer = 0;
}

void DiffusionEffect::setImage(const Ref& handle)
{
    // A null handle keeps the current image.
    if (handle)
        image = handle;
}

void DiffusionEffect::setTrack(int index, Envelope* envelope)
{
    replaceTrack(tracks[index], envelope);
}

bool DiffusionEffect::init()
{
    Effect::init();
    grid.clear();
    // A resolution of 300 is logged and becomes 256.
    if (resolution > MAX_RESOLUTION) {
        if (Logger::instance)
            Logger::instance->printf("ERROR! DiffusionEffect \"%s\" resolution %d clamped to %d", name.c_str(),
                resolution, MAX_RESOLUTION);
        resolution = MAX_RESOLUTION;
    }
    // Below one quad per side there is no grid and nothing is drawn.
    if (resolution > 0)
        grid.assign(size_t(resolution + 1) * size_t(resolution + 1) * 2, 0.0f);
    // Must follow the grid sizing, since buildQuads sizes positions from the grid and makes
    // nothing when it is empty.
    buildQuads();
    // With a scale track, update(0) evaluates the tracks at time 0 and computes the grid;
    // otherwise the static scales are used once.
    if (tracks[SCALE_X_TRACK] || tracks[SCALE_Y_TRACK])
        update(0.0f);
    else
        computeGrid();
    return true;
}

bool DiffusionEffect::release()
{
    Effect::release();
    for (int i = 0; i < TRACK_COUNT; ++i)
        setTrack(i, nullptr);
    grid.clear();
    // The grid was cleared just before, so this only frees the buffers and empties the lists; with
    // resolution then 0, a later init makes no grid until a resolution is set again.
    buildQuads();
    resolution = 0;
    deformType = DEFORM_NONE;
    releaseHeldImage(image);
    return true;
}

void DiffusionEffect::buildQuads()
{
    deleteGridBuffers();
    positions.clear();
    filledCorners.indices.clear();
    outlinedCorners.indices.clear();
    if (grid.empty())
        return;
    // Positions are i / N and j / N, so N = 2 gives 0, 0.5 and 1 along each side.
    const int N = resolution, M = N + 1;
    positions.resize(grid.size());
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j) {
            float* position = &positions[(size_t(i) * size_t(M) + size_t(j)) * 2];
            position[0] = float(i) / float(N);
            position[1] = float(j) / float(N);
        }
    // Quad (i, j) has the corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1):
    // filled, as the triangles GL fills a quad with, corners 0 1 2 and 0 2 3;
    // else as the quad, whose edges and corners GL then draws.
    filledCorners.indices.reserve(size_t(N) * size_t(N) * 6);
    outlinedCorners.indices.reserve(size_t(N) * size_t(N) * 4);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            // Point (i, j) is index i * M + j; c1 steps along i and c3 along j. For N = 2, M = 3,
            // quad (0, 0) has corners 0, 3, 4, 1.
            const GLuint c0 = GLuint(i * M + j), c1 = c0 + GLuint(M), c2 = c1 + 1, c3 = c0 + 1;
            filledCorners.indices.insert(filledCorners.indices.end(), {c0, c1, c2, c0, c2, c3});
            outlinedCorners.indices.insert(outlinedCorners.indices.end(), {c0, c1, c2, c3});
        }
}

const float* DiffusionEffect::gridPoint(int i, int j) const
{
    // Past the size check, null also comes back when the grid is smaller than the current
    // resolution implies.
    if (i < 0 || j < 0 || i > resolution || j > resolution)
        return nullptr;
    const size_t at = (size_t(i) * size_t(resolution + 1) + size_t(j)) * 2;
    return at + 1 < grid.size() ? &grid[at] : nullptr;
}

void DiffusionEffect::computeGrid()
{
    const int M = resolution + 1;
    // The grid init made, for the resolution it had then.
    if (resolution <= 0 || grid.size() != size_t(M) * size_t(M) * 2)
        return;
    for (int i = 0; i < M; ++i) {
        for (int j = 0; j < M; ++j) {
            // s and t start in 0..1; M - 1 is the resolution, nonzero here.
            float s = float(i) / float(M - 1);
            float t = float(j) / float(M - 1);
            warp(deformType, i, j, M, scaleX, scaleY, s, t);
            float* point = &grid[(size_t(i) * size_t(M) + size_t(j)) * 2];
            // Maps the warped 0..1 values into the window from (texRect[0], texRect[1]) to
            // (texRect[2], texRect[3]); with 0.25 and 0.75 as the s bounds, s = 0.5 lands at 0.5.
            point[0] = texRect[0] + (texRect[2] - texRect[0]) * s;
            point[1] = texRect[1] + (texRect[3] - texRect[1]) * t;
        }
    }
    // Tells bindGridBuffers to re-upload the coordinate buffer.
    coordsChanged = true;
}

void DiffusionEffect::update(float time)
{
    // Scales are read before the grid is recomputed; alpha is independent of both.
    if (tracks[SCALE_X_TRACK])
        scaleX = tracks[SCALE_X_TRACK]->evaluate(time);
    if (tracks[SCALE_Y_TRACK])
        scaleY = tracks[SCALE_Y_TRACK]->evaluate(time);
    if (tracks[SCALE_X_TRACK] || tracks[SCALE_Y_TRACK])
        computeGrid();
    if (tracks[ALPHA_TRACK])
        color[3] = tracks[ALPHA_TRACK]->evaluate(time);
}

void DiffusionEffect::render()
{
    beginEffectOverlay({0, 1, 0, 1, -1, 1}, OVERLAY_KEEP_CULL);
    setBlendMode(static_cast<DrawMode>(drawMode));
    // Overwrites the stored RGB with alpha, so a later write emits the changed color.
    if (drawMode == MULTIPLY)
        color[0] = color[1] = color[2] = color[3];
    glColor4fv(color);
    Image* picture = image.as<Image>();
    if (picture)
        picture->bind(GL_TEXTURE0_ARB);
    if (resolution > 0 && !positions.empty()) {
        // Every quad in one draw: the grid's texture coordinates as they are
        // now, its positions and corners as init made them.
        GLint polygonModes[2] = {GL_FILL, GL_FILL};
        // Both faces filled uses the triangle list; any outlined or point mode uses the quads,
        // whose edges carry no diagonal.
        glGetIntegerv(GL_POLYGON_MODE, polygonModes);
        GridCorners& corners =
            polygonModes[0] == GL_FILL && polygonModes[1] == GL_FILL ? filledCorners : outlinedCorners;
        // Array enables and pointers are restored by the matching pop below.
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        if (GL_ARB_multitexture_Flag)
            glClientActiveTextureARB(GL_TEXTURE0_ARB);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Filled at N = 10 is 10 * 10 * 6 = 600 indices; outlined is 400.
        const GLsizei count = GLsizei(corners.indices.size());
        if (bindGridBuffers(corners)) {
            glDrawElements(corners.mode, count, GL_UNSIGNED_INT, nullptr);
            // Unbinding keeps later client-array draws from reading their pointers as buffer
            // offsets.
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
            glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        } else {
            glVertexPointer(2, GL_FLOAT, 0, positions.data());
            glTexCoordPointer(2, GL_FLOAT, 0, grid.data());
            glDrawElements(corners.mode, count, GL_UNSIGNED_INT, corners.indices.data());
        }
        glPopClientAttrib();
    }
    if (picture)
        picture->unbind(GL_TEXTURE0_ARB);
    endDrawMode();
    endEffectOverlay(OVERLAY_KEEP_CULL);
}

bool DiffusionEffect::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, "Diffusion", *this))
        return false;
    writeIndent(out, indent + 1);
    // Adding 1 inverts deformTypeOf: -1 is written as DEFORM_0, type 0 as DEFORM_1.
    out << "DeformType\tDEFORM_" << deformType + 1 << "\n";
    writeIndent(out, indent + 1);
    out << "Resolution\t" << resolution << "\n";
    writeImageAlias(out, indent, "Image", image);
    writeFloats(out, indent, "Color", color, 4);
    const float scales[2] = {scaleX, scaleY};
    writeFloats(out, indent, "Scale", scales, 2);
    writeFloats(out, indent, "TexRect", texRect, 4);
    // The && skips the closing brace when the tracks fail to write.
    return writeTracks(out, indent, trackKeys, tracks, TRACK_COUNT) && writeBlockEnd(out, indent);
}

Effect* DiffusionEffectLoader::create()
{
    return new DiffusionEffect;
}

namespace {
// DEFORM_0 first, DEFORM_10 before DEFORM_1; none without a known word.
int deformTypeOf(const std::string& line)
{
    static const char* const words[] = {"DEFORM_0", "DEFORM_10", "DEFORM_1", "DEFORM_2", "DEFORM_3", "DEFORM_4",
        "DEFORM_5", "DEFORM_6", "DEFORM_7", "DEFORM_8", "DEFORM_9"};
    // Parallel to words: entry k gives the stored type for words[k], so DEFORM_10 becomes 9.
    static const int types[] = {-1, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int k = 0; k < 11; ++k)
        if (ScriptReader::contains(line, words[k]))
            return types[k];
    return DiffusionEffect::DEFORM_NONE;
}
}

bool DiffusionEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    DiffusionEffect* diffusion = static_cast<DiffusionEffect*>(effect);
    if (contains(line, "DeformType ")) {
        // An unrecognised deform word sets none rather than failing.
        diffusion->deformType = deformTypeOf(line);
    } else if (contains(line, "Resolution ")) {
        // A missing number resets the resolution to 10, the field's default.
        if (scanLine(line, "%*s %d", &diffusion->resolution) != 1)
            diffusion->resolution = 10;
    } else if (contains(line, "Image ")) {
        diffusion->setImage(findQuotedImage(line));
    } else if (contains(line, "Color ")) {
        scanFloats(line, diffusion->color, 4);
    } else if (contains(line, "Scale ")) {
        float* fields[2] = {&diffusion->scaleX, &diffusion->scaleY};
        scanFloats(line, fields, 2);
    } else if (contains(line, "TexRect ")) {
        // Every value the line lacks takes the full window's.
        float window[4] = {0, 0, 1, 1};
        scanFloats(line, window, 4);
        for (int i = 0; i < 4; ++i)
            diffusion->texRect[i] = window[i];
    } else {
        for (int i = 0; i < DiffusionEffect::TRACK_COUNT; ++i) {
            // A track opens with its key and " {"; readTrack consumes the nested block from the
            // stream.
            if (!contains(line, std::string(DiffusionEffect::trackKeys[i]) + " {"))
                continue;
            // A failed read is logged and keeps any earlier track, and the line still counts as
            // handled.
            Envelope* envelope = readTrack(in);
            if (envelope)
                diffusion->setTrack(i, envelope);
            else if (Logger::instance)
                Logger::instance->printf("ERROR! DiffusionEffect \"%s\" unable to load %s track",
                    diffusion->getName().c_str(), DiffusionEffect::trackNames[i]);
            return true;
        }
        // Lines matching no key and no track abort the load.
        throw std::runtime_error("DiffusionEffect: unknown token");
    }
    return true;
}
