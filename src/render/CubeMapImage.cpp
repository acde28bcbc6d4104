/*
 * A cube-map texture made from six face images. setFace fills each slot once. create uploads each
 * face that has pixels to its own cube-map target, building mipmaps when the minification filter
 * uses them.
 */
#include "render/CubeMapImage.h"

#include "app/Extensions.h"
#include "render/Image2D.h"
#include "render/PixelFormat.h"

#include <GL/glu.h>

CubeMapImage::CubeMapImage()
    : Image(GL_TEXTURE_CUBE_MAP_ARB)
{
}

CubeMapImage::~CubeMapImage() = default;

bool CubeMapImage::setFace(int index, const Ref& face)
{
    if (index < 0 || index >= FACES)
        return false;
    // The cube's format follows the last image offered, even one the filled-slot check below
    // refuses.
    if (Image* image = face.as<Image>())
        format = image->getFormat();
    // Each slot takes a face once; a second face for the same index is refused.
    if (faces[index])
        return false;
    faces[index] = face;
    return true;
}

bool CubeMapImage::create()
{
    if (!Image::create())
        return false;
    // The upload happens on texture unit 0, which is unbound again before returning.
    bind(GL_TEXTURE0_ARB);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // With alignment 1, GL reads each row right after the previous one with no padding; the pushed
    // pixel-store bit brings back the caller's setting.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL_NEAREST and GL_LINEAR are the two lowest filter values, so only the mipmap filters pass
    // this test.
    bool mipmaps = state.minFilter > GL_LINEAR;
    for (int i = 0; i < FACES; ++i) {
        // An empty slot leaves its face undefined.
        Image2D* face = faces[i].as<Image2D>();
        if (!face || !face->getPixels())
            continue;
        // The six face targets are consecutive, from POSITIVE_X, so slot i maps to the i-th of
        // them.
        GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + i;
        GLenum internal = glInternalFormat(face->getFormat());
        GLenum external = pixelFormatUploadFormat(face->getFormat());
        if (mipmaps)
            gluBuild2DMipmaps(faceTarget, GLint(internal), face->getWidth(), face->getHeight(), external,
                GL_UNSIGNED_BYTE, face->getPixels());
        else
            glTexImage2D(faceTarget, 0, GLint(internal), face->getWidth(), face->getHeight(), 0, external,
                GL_UNSIGNED_BYTE, face->getPixels());
    }
    glPopClientAttrib();
    unbind(GL_TEXTURE0_ARB);
    return true;
}
