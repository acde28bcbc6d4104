/*
 * Paints the timeline-effects pictures. drawBrush and drawDissolve give every pixel white with an
 * alpha taken from a formula. drawTextFade draws the words through drawWords into rows 0–127 and
 * again into rows 128–255. It then blurs only the upper band with blurAlpha, leaving a blurred
 * copy above a sharp one. If either drawing reports no width, it returns false before the blur.
 */
#include "EffectPictures.h"

#include "Picture.h"
#include "TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

void drawBrush(Picture& p)
{
    const float cx = p.width() * 0.5f, cy = p.height() * 0.5f, radius = p.width() * 0.5f;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            // Alpha is 1.6(1 − d²) capped at 1: full out to d ≈ 0.61, then falling to 0 at the
            // rim; for example, d = 0.8 gives 0.576.
            float a = d >= 1.0f ? 0.0f : std::min(1.0f, 1.6f * (1.0f - d * d));
            p.set(x, y, 1.0f, 1.0f, 1.0f, a);
        }
}

void drawDissolve(Picture& p)
{
    const float k = 6.2831853f / p.width();
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            // Two sines in −1..1 and one of half weight make v lie in −2.5..2.5, which the next
            // line maps to 0..1. With k = 2π / width, every term changes by a whole number of
            // turns when x or y moves by one width, so the waves repeat every width pixels on both
            // axes.
            float v = std::sin(x * k * 3 + std::sin(y * k * 2) * 2) + std::sin(y * k * 5 + x * k) +
                      std::sin((x + y) * k * 7) * 0.5f;
            p.set(x, y, 1.0f, 1.0f, 1.0f, (v + 2.5f) / 5.0f);
        }
}

namespace {
// The text's white coverage into the alpha of the rows [top, top + 128).
bool drawWords(const TextRenderer& text, const std::string& words, Picture& p, int top)
{
    // A 3-channel scratch band 128 rows high; the text is white, so the red byte of each texel
    // serves as coverage.
    Picture layer(p.width(), 128, 3);
    const float white[3] = {1, 1, 1};
    int width = text.textWidth(words);
    // The text is centred across the width. The baseline is set so that baseline − (ascender +
    // descender)/2, the middle of the line, lands at row 64.
    text.drawText(layer, (p.width() - width) / 2, 64 + (text.ascender() + text.descender()) / 2, words, white);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < p.width(); ++x)
            p.set(x, top + y, 1, 1, 1, layer.row(y)[x * 3] / 255.0f);
    // The band is copied into the picture even when the words have no width; only the return value
    // reports it.
    return width > 0;
}

// A box blur of radius r over the alpha of the rows [top, top + 128), twice.
void blurAlpha(Picture& p, int top, int r)
{
    const int w = p.width(), h = 128;
    // a holds the band's alpha as floats; b takes each horizontal pass before the vertical pass
    // writes back into a.
    std::vector<float> a(size_t(w) * h), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = p.row(top + y)[x * 4 + 3] / 255.0f;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                // Columns are clamped at the edges, so border texels repeat rather than pull the
                // average towards zero.
                for (int d = -r; d <= r; ++d)
                    sum += a[size_t(y) * w + std::clamp(x + d, 0, w - 1)];
                b[size_t(y) * w + x] = sum / (2 * r + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int d = -r; d <= r; ++d)
                    sum += b[size_t(std::clamp(y + d, 0, h - 1)) * w + x];
                // After the vertical pass the result is scaled by 1.5 and capped at 1, so thin
                // strokes keep their strength once spread; with r = 6 each pass averages 13 taps
                // per axis.
                a[size_t(y) * w + x] = std::min(1.0f, 1.5f * sum / (2 * r + 1));
            }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.set(x, top + y, 1, 1, 1, a[size_t(y) * w + x]);
}
}

bool drawTextFade(const TextRenderer& text, const std::string& words, Picture& p)
{
    // The || stops at the first failure, so the lower band is not drawn when the upper one fails.
    if (!drawWords(text, words, p, 0) || !drawWords(text, words, p, 128))
        return false;
    blurAlpha(p, 0, 6);
    return true;
}
