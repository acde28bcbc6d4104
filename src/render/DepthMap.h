#pragma once

#include "render/Image2D.h"

// A depth texture for shadow maps. `target` holds the depth precision; the
// texture is always a 32-bit GL_TEXTURE_2D depth texture without pixels.
class DepthMap : public Image2D {
public:
    explicit DepthMap(GLenum precision);

    bool create() override;
    bool bind(GLenum unit) override;
    bool unbind(GLenum unit) override;
    bool update(int x, int y, int width, int height) override;

    void setData(int width, int height, int format, uint8_t* data) override;
    void allocate(int width, int height, int format) override;
};
