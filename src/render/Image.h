#pragma once

#include "core/RefCounted.h"
#include "render/ImageState.h"

#include <GL/gl.h>

#include <ostream>
#include <string>

// A named, reference-counted OpenGL texture with the pixels it is made from
// and the parameters it is drawn with. The texture is made on first bind.
class Image : public RefCounted {
public:
    static constexpr GLuint NO_TEXTURE = 0xFFFFFFFFu;

    explicit Image(GLenum target);
    ~Image() override;

    // The "Image {" block of the shader script.
    virtual std::ostream& write(std::ostream& out) const;
    // unit: GL_TEXTURE0_ARB + n.
    virtual bool bind(GLenum unit);
    virtual bool unbind(GLenum unit);
    virtual bool create();
    virtual bool update(int x, int y, int width, int height);
    virtual bool release();
    virtual bool makePowerOfTwo();

    std::string getName() const { return name; }
    const std::string& getAlias() const { return alias; }
    GLenum getTarget() const { return target; }
    int getFormat() const { return format; }
    GLuint getTexture() const { return texture; }
    const ImageState& getState() const { return state; }

    void setName(const std::string& n) { name = n; }
    void setAlias(const std::string& a) { alias = a; }
    void setTarget(GLenum t) { target = t; }
    void setFormat(int f) { format = f; }
    void setState(const ImageState& s) { state = s; }

    bool copyFromFramebuffer(int xOffset, int yOffset, int x, int y, int width, int height);

    static GLenum glFormat(int format);
    static GLenum glInternalFormat(int format);

protected:
    // Makes `unit` the active texture unit.
    static void activateUnit(GLenum unit);
    bool hasLiveTexture() const;

    GLuint texture = NO_TEXTURE;
    std::string name;
    std::string alias;
    GLenum target;
    int format = -1;
    ImageState state;
};
