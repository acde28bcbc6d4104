/*
 * Builds ChangeViewport effects for "ChangeViewport" blocks and fills their rectangle from the one
 * line the block may hold.
 */
#include "effects/ChangeViewportLoader.h"

#include "effects/ChangeViewport.h"

#include <cstdio>
#include <stdexcept>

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
        // The key word is skipped; "Viewport 5" gives (5, 0, 640, 480), since sscanf stops at the
        // first missing int and the rest keep their defaults.
        std::sscanf(line.c_str(), "%*s %d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
        viewport->viewportX = v[0];
        viewport->viewportY = v[1];
        viewport->viewportWidth = v[2];
        viewport->viewportHeight = v[3];
        return true;
    }
    throw std::runtime_error("ChangeViewportLoader unknown token: " + line);
}
