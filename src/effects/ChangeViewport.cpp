/*
 * Turns a rectangle stored in 640 by 480 units into pixels of the current screen on each render
 * and passes it to the effect manager as the viewport. write emits the rectangle as one "Viewport"
 * line inside the block, and the loader reads that line back into the four fields.
 */
#include "effects/ChangeViewport.h"

#include "core/LineScan.h"
#include "core/WriteIndent.h"
#include "effects/EffectMgr.h"
#include "effects/EffectType.h"

#include <stdexcept>

ChangeViewport::ChangeViewport() : Effect(EFFECT_CHANGE_VIEWPORT) {}

void ChangeViewport::render()
{
    // Without an effect manager the sizes stay 640 by 480, so both scale factors are 1, and no
    // viewport is set at all.
    int sw = 640, sh = 480;
    if (EffectMgr::instance)
        EffectMgr::instance->getScreenSize(sw, sh);
    const float toX = float(sw) * 0.0015625f;
    const float toY = float(sh) * 0.0020833334f;
    // At 1280 by 720, toX is 2 and toY is 1.5, so a stored (100, 80, 320, 240) becomes (200, 120,
    // 640, 360); int() truncates toward zero.
    int x = int(float(viewportX) * toX);
    int y = int(float(viewportY) * toY);
    int w = int(float(viewportWidth) * toX);
    int h = int(float(viewportHeight) * toY);
    if (EffectMgr::instance)
        EffectMgr::instance->setViewport(x, y, w, h);
}

bool ChangeViewport::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "ChangeViewport {\n";
    // Base fields come first; on failure the block is left unclosed and false is passed up.
    if (!Effect::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    out << "Viewport\t" << viewportX << " " << viewportY << " " << viewportWidth << " " << viewportHeight << "\n";
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

Effect* ChangeViewportLoader::create()
{
    return new ChangeViewport;
}

bool ChangeViewportLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    ChangeViewport* viewport = static_cast<ChangeViewport*>(effect);
    if (contains(line, "Viewport ")) {
        // Values missing from the line take the whole overlay's by position.
        int v[4] = {0, 0, 640, 480};
        // %*s skips the key word, and scanning stops at the first value that is not an int, so
        // "Viewport 10 20" gives (10, 20, 640, 480).
        scanLine(line, "%*s %d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
        viewport->viewportX = v[0];
        viewport->viewportY = v[1];
        viewport->viewportWidth = v[2];
        viewport->viewportHeight = v[3];
        return true;
    }
    // A line that neither the base loader nor the Viewport key handles aborts the whole load.
    throw std::runtime_error("ChangeViewportLoader unknown token: " + line);
}
