/*
 * Cuts an image into a grid of tiles that fly from scattered, turned places back into the picture.
 * init splits the effect's rectangle and texRect into rows by cols tiles and gives each a home, a
 * scattered copy pushed away from `position`, and a start angle, both scaled by one random factor
 * per tile. update blends every tile from scattered to home, and its angle towards 0, by the
 * Closure envelope. render draws each tile as a textured quad turned about its own centre. init
 * must run before update and render find any tiles, and release empties them again.
 */
#include "effects/BlocksEffect.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/Random.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectOverlay.h"
#include "effects/EffectType.h"
#include "render/DrawMode.h"
#include "render/Image.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {
// The average of a tile's four corners, used as the point the tile turns about in render.
Vector3 mean(const Vector3* corners)
{
    Vector3 sum;
    for (int i = 0; i < 4; ++i) {
        sum.x += corners[i].x;
        sum.y += corners[i].y;
        sum.z += corners[i].z;
    }
    return Vector3(sum.x * 0.25f, sum.y * 0.25f, sum.z * 0.25f);
}

// a + (b - a) * f
Vector3 between(const Vector3& a, const Vector3& b, float f)
{
    return Vector3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}
}

BlocksEffect::BlocksEffect() : ImageEffect(EFFECT_BLOCKS) {}

BlocksEffect::~BlocksEffect()
{
    BlocksEffect::release();
}

void BlocksEffect::setClosureTrack(Envelope* envelope)
{
    replaceTrack(closureTrack, envelope);
}

bool BlocksEffect::release()
{
    ImageEffect::release();
    setClosureTrack(nullptr);
    blocks.clear();
    return true;
}

bool BlocksEffect::init()
{
    ImageEffect::init();
    blocks.clear();
    if (rows <= 0 || cols <= 0)
        return true;
    // The product is taken in 64 bits so two large sides cannot overflow int. Example: 1000 rows
    // by 100 cols is 100000 tiles, f = sqrt(0.65536) ≈ 0.8096, giving 809 rows and min(80, 65536 /
    // 809 = 81) = 80 cols, 64720 tiles.
    if (int64_t(rows) * cols > MAX_BLOCKS) {
        // Both sides scaled down alike to a grid of at most MAX_BLOCKS tiles.
        const double f = std::sqrt(double(MAX_BLOCKS) / (double(rows) * double(cols)));
        const int clampedRows = std::min(std::max(1, int(rows * f)), int(MAX_BLOCKS));
        // Capping cols at MAX_BLOCKS / clampedRows keeps the product within MAX_BLOCKS after both
        // truncations.
        const int clampedCols = std::min(std::max(1, int(cols * f)), MAX_BLOCKS / clampedRows);
        if (Logger::instance)
            Logger::instance->printf("ERROR! BlocksEffect \"%s\" %dx%d tiles clamped to %dx%d", name.c_str(), rows,
                cols, clampedRows, clampedCols);
        // The clamped size stays in rows and cols, so a later write saves the clamped grid.
        rows = clampedRows;
        cols = clampedCols;
    }
    blocks.resize(size_t(rows) * size_t(cols));
    const float ds = (texRect[2] - texRect[0]) / cols;
    const float dt = (texRect[3] - texRect[1]) / rows;
    const float bw = width / cols;
    const float bh = height / rows;
    // From the top row down, each row from the left.
    float y = positionY + height - bh;
    float t = texRect[1];
    for (int r = 0; r < rows; ++r) {
        const float yTop = y + bh;
        const float tNext = t + dt;
        float x = positionX;
        float s = texRect[0];
        for (int c = 0; c < cols; ++c) {
            Block& b = blocks[size_t(r) * cols + c];
            const float sNext = s + ds;
            const float xNext = x + bw;
            const float tex[4][2] = {{sNext, t}, {s, t}, {s, tNext}, {sNext, tNext}};
            const Vector3 home[4] = {{xNext, yTop, 0}, {x, yTop, 0}, {x, y, 0}, {xNext, y, 0}};
            // Every tile moves along the direction from `position` to its top-right corner, and
            // all four corners share it, so a scattered tile keeps its shape.
            b.direction = home[0].subtract(position);
            b.direction.normalize();
            // One random factor per tile, in [1, 3].
            const float p = 1.0f + float(random0To32767()) * 0.00006103702f;
            for (int k = 0; k < 4; ++k) {
                b.texCoord[k][0] = tex[k][0];
                b.texCoord[k][1] = tex[k][1];
                b.home[k] = home[k];
                const float d = p * distance;
                b.scattered[k] = Vector3(home[k].x + b.direction.x * d, home[k].y + b.direction.y * d,
                    home[k].z + b.direction.z * d);
                b.current[k] = b.scattered[k];
            }
            b.centre = mean(b.current);
            // A p of 2 gives a start angle of 720 degrees, so tiles with a larger factor lie
            // farther out and turn more.
            b.startAngle = b.angle = p * 360.0f;
            s = sNext;
            x = xNext;
        }
        y -= bh;
        t = tNext;
    }
    return true;
}

void BlocksEffect::update(float time)
{
    ImageEffect::update(time);
    if (blocks.empty())
        return;
    // Without an envelope closure stays 0 and the tiles stay scattered and turned.
    const float closure = closureTrack ? closureTrack->evaluate(time) : 0.0f;
    for (Block& b : blocks) {
        // angle = startAngle × (1 − closure): at closure 0.5 a start of 720 leaves 360 degrees and
        // the corners halfway home; at 1 the tile is home and unturned.
        b.angle = b.startAngle - closure * b.startAngle;
        for (int k = 0; k < 4; ++k)
            b.current[k] = between(b.scattered[k], b.home[k], closure);
        b.centre = mean(b.current);
    }
}

void BlocksEffect::render()
{
    Image* picture = image.as<Image>();
    if (!picture || blocks.empty())
        return;
    beginEffectOverlay({0, 640, 0, 480, -256, 256}, OVERLAY_KEEP_DEPTH_MASK);
    setBlendMode(static_cast<DrawMode>(drawMode));
    glColor4fv(color);
    // The picture is bound once for all tiles, and each tile's matrix is pushed and popped so
    // their rotations do not add up.
    picture->bind(GL_TEXTURE0_ARB);
    for (const Block& b : blocks) {
        // Each tile turned about its own centre.
        glPushMatrix();
        glTranslatef(b.centre.x, b.centre.y, b.centre.z);
        glRotatef(b.angle, 0, 0, 1);
        glTranslatef(-b.centre.x, -b.centre.y, -b.centre.z);
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        for (int k = 0; k < 4; ++k) {
            glTexCoord2fv(b.texCoord[k]);
            glVertex3f(b.current[k].x, b.current[k].y, b.current[k].z);
        }
        glEnd();
        glPopMatrix();
    }
    picture->unbind(GL_TEXTURE0_ARB);
    endDrawMode();
    endEffectOverlay(OVERLAY_KEEP_DEPTH_MASK);
}

bool BlocksEffect::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, "Blocks", *this) || !writeFields(out, indent))
        return false;
    writeIndent(out, indent + 1);
    // The grid size written is the one after init's clamping.
    out << "Rows\t" << rows << "\n";
    writeIndent(out, indent + 1);
    out << "Cols\t" << cols << "\n";
    const float where[3] = {position.x, position.y, position.z};
    writeFloats(out, indent, "Position", where, 3);
    writeFloats(out, indent, "Distance", &distance, 1);
    return writeTrack(out, indent, "Closure", closureTrack) && writeBlockEnd(out, indent);
}

Effect* BlocksEffectLoader::create()
{
    return new BlocksEffect;
}

bool BlocksEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (ImageEffectLoader::onToken(line, in, effect))
        return true;
    BlocksEffect* blocks = static_cast<BlocksEffect*>(effect);
    // Rows and Cols share one branch, and the key found picks which field readKeyInt fills.
    if (contains(line, "Rows ") || contains(line, "Cols ")) {
        readKeyInt(line, contains(line, "Rows ") ? blocks->rows : blocks->cols);
        return true;
    }
    if (contains(line, "Position ")) {
        float* fields[3] = {&blocks->position.x, &blocks->position.y, &blocks->position.z};
        scanFloats(line, fields, 3);
        return true;
    }
    if (contains(line, "Distance ")) {
        scanFloats(line, &blocks->distance, 1);
        return true;
    }
    if (contains(line, "Closure {")) {
        // The envelope is read from the lines that follow; a failed read returns false and leaves
        // the held envelope as it was.
        Envelope* envelope = readTrack(in);
        if (!envelope)
            return false;
        blocks->setClosureTrack(envelope);
        return true;
    }
    // A key that neither the image loader nor this one knows stops the load.
    throw std::runtime_error("BlocksEffect unknown token");
}
