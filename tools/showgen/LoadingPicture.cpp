/*
 * Paints the loading-screen picture in layers, each drawn over the ones before: a sky gradient,
 * stars, a striped sun, a glowing perspective grid, and finally the title with a drop shadow.
 * drawLoadingPicture first checks the picture's size and channel count and the text renderer, and
 * draws nothing if any check fails. Every layer is placed relative to HORIZON, so the sky's
 * gradient, the sun's base and the grid's vanishing point all meet on the same row. The stars
 * reseed the shared random generator, so they land in the same places on every run.
 */
#include "LoadingPicture.h"

#include "Picture.h"
#include "TextRenderer.h"

#include "core/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float HORIZON = 300.0f;
constexpr float SUN_X = 320.0f;
constexpr float SUN_RADIUS = 120.0f;

float mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

void drawSky(Picture& p)
{
    for (int y = 0; y < p.height(); ++y) {
        // t runs from 0 on the top row to 1 at the horizon. Red follows t², so it stays dark for
        // longer: at y = 150, t = 0.5 and red = 0.04 + 0.51 · 0.25 ≈ 0.17. Rows below the horizon
        // get one flat dark colour.
        float t = std::min(y / HORIZON, 1.0f);
        for (int x = 0; x < p.width(); ++x) {
            if (y < HORIZON)
                p.set(x, y, mix(0.04f, 0.55f, t * t), mix(0.02f, 0.12f, t), mix(0.16f, 0.42f, t));
            else
                p.set(x, y, 0.05f, 0.0f, 0.10f);
        }
    }
}

void drawStars(Picture& p)
{
    // A fixed seed makes the 120 stars the same on every run.
    seedRandom(8);
    for (int i = 0; i < 120; ++i) {
        float x = random0To32767() % p.width();
        // Stars are kept in the top 220 rows, 80 pixels above the horizon. The sun, drawn next,
        // covers any that fall inside it.
        float y = random0To32767() % static_cast<int>(HORIZON - 80.0f);
        // Brightness ranges from 0.4 to 0.99, and the radius on the next line ranges from 0.6 to
        // 1.5 pixels.
        float bright = 0.4f + (random0To32767() % 60) / 100.0f;
        p.disc(x, y, 0.6f + (random0To32767() % 10) / 10.0f, bright, bright, bright, 1.0f);
    }
}

// A disc fading from yellow to pink, cut by widening bands towards its base.
void drawSun(Picture& p)
{
    // top is 180. The loop starts 12 rows above it and stops at the horizon, which cuts off the
    // lower part of the disc.
    float top = HORIZON - SUN_RADIUS;
    for (int y = static_cast<int>(top) - 12; y < HORIZON; ++y)
        for (int x = static_cast<int>(SUN_X - SUN_RADIUS) - 1; x <= SUN_X + SUN_RADIUS + 1; ++x) {
            // The disc's centre sits 10 pixels below the horizon, at y = 310, so its rim crosses
            // the horizon row.
            float dy = y + 0.5f - HORIZON + 10.0f;
            float d = std::hypot(x + 0.5f - SUN_X, dy);
            // Gives a one-pixel soft edge: full coverage inside radius − 0.5, none beyond radius +
            // 0.5.
            float coverage = std::clamp(SUN_RADIUS - d + 0.5f, 0.0f, 1.0f);
            // t runs from 0 at y = 180 to 1 at the horizon. It drives both the colour and the
            // stripes.
            float t = (y - top) / SUN_RADIUS;
            // Rows are grouped into 18-row bands counted up from the horizon. A row is cut where
            // its place in the band is below (t − 0.45) · 14. At y = 290, t ≈ 0.92, so about 6.5
            // rows of each band are cut. No row is cut above t = 0.45 (y = 234).
            float band = std::fmod(HORIZON - y, 18.0f);
            if (t > 0.45f && band < (t - 0.45f) * 14.0f)
                coverage = 0.0f;
            // Red stays at 1 while green falls from 0.9 to 0.25 and blue rises from 0.3 to 0.55,
            // taking the colour from yellow to pink.
            p.blend(x, y, 1.0f, mix(0.9f, 0.25f, t), mix(0.3f, 0.55f, t), coverage);
        }
}

void drawGrid(Picture& p)
{
    const float r = 0.2f, g = 0.85f, b = 1.0f;
    // Draws 25 rays from the vanishing point to the bottom edge, 90 pixels apart. The outer rays
    // run off the picture, and Picture::line clips them.
    for (int i = -12; i <= 12; ++i)
        p.line(SUN_X, HORIZON, SUN_X + i * 90.0f, static_cast<float>(p.height()), 1.5f, r, g, b, 0.8f);
    // depth takes the values 1, 1.45, 2.10 and so on while it stays below 40, giving 10 lines. y =
    // 300 + 180 / depth puts the first line on the bottom row (480) and the second at about 424,
    // so the lines crowd towards the horizon. Their opacity, 1.6 / depth + 0.2 capped at 1, fades
    // with distance.
    for (float depth = 1.0f; depth < 40.0f; depth *= 1.45f) {
        float y = HORIZON + (p.height() - HORIZON) / depth;
        p.line(0.0f, y, static_cast<float>(p.width()), y, 1.5f, r, g, b, std::min(1.0f, 1.6f / depth + 0.2f));
    }
    // The pink horizon line is drawn last, so it lies over the ends of the rays.
    p.line(0.0f, HORIZON, static_cast<float>(p.width()), HORIZON, 2.0f, 1.0f, 0.4f, 0.8f, 1.0f);
}

void drawTitle(Picture& p, TextRenderer& text, const std::string& title)
{
    int size = 96;
    text.setSize(size, size);
    // The size drops in steps of 8 from 96 until the title fits with 30 pixels to spare on each
    // side. It stops shrinking at 16 whatever the width.
    while (size > 16 && text.textWidth(title) > p.width() - 60) {
        size -= 8;
        text.setSize(size, size);
    }
    int x = (p.width() - text.textWidth(title)) / 2;
    int y = 150;
    const float shadow[3] = {0.1f, 0.0f, 0.2f};
    const float face[3] = {1.0f, 0.95f, 1.0f};
    // The shadow is drawn first, offset by 5 pixels, so the face is drawn over it.
    text.drawText(p, x + 5, y + 5, title, shadow);
    text.drawText(p, x, y, title, face);
}

} // namespace

bool drawLoadingPicture(TextRenderer& text, const std::string& title, Picture& picture)
{
    if (picture.width() != LOADING_WIDTH || picture.height() != LOADING_HEIGHT || picture.channels() != 3
        || !text.ok())
        return false;
    drawSky(picture);
    drawStars(picture);
    drawSun(picture);
    drawGrid(picture);
    drawTitle(picture, text, title);
    return true;
}
