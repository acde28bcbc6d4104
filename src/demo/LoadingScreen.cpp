/*
 * Draws the loading picture as a grid of tiles on a 640 by 480 overlay, dimmed until lit. setup
 * builds the tile table, shuffles it, loads the picture and clears the first frame. Each progress
 * call lights the next slot of the table, redraws every tile and swaps buffers, and release hands
 * the picture back. progress does nothing without a picture or once every slot is lit.
 */
#include "demo/LoadingScreen.h"

#include "core/Random.h"
#include "platform/GLContext.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/OverlayProjection.h"
#include "render/PixelFormat.h"

#include <GL/gl.h>

#include <cmath>
#include <utility>

namespace {
constexpr GLenum TEXTURE_RECTANGLE = 0x84F5;
constexpr float SCREEN_W = 640.0f;
constexpr float SCREEN_H = 480.0f;

void clearAll()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
} // namespace

int LoadingScreen::columns()
{
    // For 328 slots, sqrt(328) is about 18.11, and times 4/3 this gives 24 columns.
    return int(std::sqrt(double(SLOTS)) * 1.3333334f);
}

int LoadingScreen::rows()
{
    // 18.11 times 0.75 gives 13 rows, so 312 tiles are filled and slots 312 to 327 stay zero.
    return int(std::sqrt(double(SLOTS)) * 0.75f);
}

void LoadingScreen::buildTiles(Tile (&table)[SLOTS])
{
    for (Tile& tile : table)
        tile = Tile{};
    const int cols = columns();
    const float w = SCREEN_W / float(cols);
    const float h = SCREEN_H / float(rows());
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols; ++c)
            table[r * cols + c] = Tile{c * w, r * h, w, h, c * w, SCREEN_H - r * h};
}

void LoadingScreen::shuffle(Tile (&table)[SLOTS])
{
    for (int a = 0; SLOTS - a > 0; ++a) {
        // k runs from 0 to SLOTS − a − 1, so any slot from a onwards can land at a; the last step
        // always keeps its slot.
        int k = random0To32767() % (SLOTS - a);
        if (k != 0)
            std::swap(table[a], table[a + k]);
    }
}

void LoadingScreen::setup(bool present)
{
    buildTiles(tiles);
    shuffle(tiles);
    loadingTicks = 0;
    texture = ImageMgr::instance->loadImage(PICTURE, PF_RGB, TEXTURE_RECTANGLE);

    clearAll();
    beginOverlayProjection(0.0, 640.0, 0.0, 480.0, -1.0, 1.0);
    endOverlayProjection();
    if (present)
        platform::swapBuffers(platform::currentDC());
}

void LoadingScreen::progress()
{
    // Ticks stop at SLOTS, so calls after the 328th draw nothing.
    if (texture.isNull() || loadingTicks > SLOTS - 1)
        return;
    ++loadingTicks;
    draw();
    platform::swapBuffers(platform::currentDC());
}

void LoadingScreen::draw()
{
    // The overlay volume, unlit, without depth writes.
    clearAll();
    beginOverlayProjection(0.0, 640.0, 0.0, 480.0, -1.0, 1.0);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);

    Image* picture = texture.as<Image>();
    picture->bind(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Every tile of the picture: the uncovered ones bright, the rest dimmed.
    glBegin(GL_QUADS);
    for (int i = 0; i < SLOTS; ++i) {
        const Tile& q = tiles[i];
        // Slots below loadingTicks are the lit ones; the zero-filled slots give quads of no size.
        float grey = i < loadingTicks ? 1.0f : 0.75f;
        glColor4f(grey, grey, grey, 1.0f);
        glTexCoord2f(q.s + q.w, q.t - q.h);
        glVertex2f(q.x + q.w, q.y + q.h);
        glTexCoord2f(q.s, q.t - q.h);
        glVertex2f(q.x, q.y + q.h);
        glTexCoord2f(q.s, q.t);
        glVertex2f(q.x, q.y);
        glTexCoord2f(q.s + q.w, q.t);
        glVertex2f(q.x + q.w, q.y);
    }
    glEnd();

    glDisable(GL_BLEND);
    picture->unbind(GL_TEXTURE0);
    // Lighting stays off, as the default state has it: the show must not
    // start lit because the loading screen drew last.
    glDepthMask(GL_TRUE);
    endOverlayProjection();
    glFlush();
}

void LoadingScreen::release()
{
    if (!texture.isNull())
        ImageMgr::instance->releaseImage(texture);
    // The reference is reset even when it held no picture.
    texture.reset();
}
