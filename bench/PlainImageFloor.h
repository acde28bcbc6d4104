#pragma once

// The floor of the full-screen effect benches: an opaque picture drawn by an
// Image effect over the whole 640 by 480 overlay, so that every pixel of the
// viewport is read from the picture and blended, as the effects' own passes
// do.
#include "effects/ImageEffect.h"
#include "render/Image2D.h"
#include "render/PixelFormat.h"

#include <cstdint>

// A picture of size by size opaque grey texels, made once.
inline Ref opaquePicture(int size)
{
    static Image2D* image = [size] {
        Image2D* made = new Image2D;
        uint8_t* pixels = new uint8_t[size_t(size) * size_t(size) * 4];
        for (size_t i = 0; i < size_t(size) * size_t(size) * 4; ++i)
            pixels[i] = (i % 4 == 3) ? 255 : 200;
        made->setData(size, size, PF_RGBA, pixels);
        return made;
    }();
    return Ref(image);
}

// The Image effect's rectangle centred on the overlay and covering it.
inline void coverOverlay(ImageEffect& effect, const Ref& picture)
{
    effect.setImage(picture);
    effect.positionX = 320;
    effect.positionY = 240;
}
