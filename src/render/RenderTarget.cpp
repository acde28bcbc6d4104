/*
 * Makes off-screen render targets and disposes of them. createPBuffer picks the kind by the
 * current-read extension: with it, the kind that draws with the window's context, otherwise the
 * kind with its own context. It logs and returns null when the extensions are missing, the size is
 * outside 1 to MAX_RENDER_TARGET_SIDE, or the buffer cannot be made.
 */
#include "render/RenderTarget.h"

#include "app/Extensions.h"
#include "core/Logger.h"
#include "render/PBufferATI.h"
#include "render/PBufferNVIDIA.h"

bool isRenderTargetSize(int width, int height)
{
    return width >= 1 && height >= 1 && width <= MAX_RENDER_TARGET_SIDE && height <= MAX_RENDER_TARGET_SIDE;
}

Image* createPBuffer(int width, int height)
{
    if (!PBufferImage::isSupported()) {
        Logger::instance->printf("Unable to create PBuffer");
        return nullptr;
    }
    PBufferImage* image;
    if (WGL_ARB_make_current_read_Flag) {
        Logger::instance->printf("Creating PBufferATI");
        image = new PBufferATI(GL_TEXTURE_2D);
    } else {
        Logger::instance->printf("Creating PBufferNVIDIA");
        image = new PBufferNVIDIA(GL_TEXTURE_2D);
    }
    // A size out of range skips createBuffer entirely, and the image is deleted after either
    // failure.
    bool sized = isRenderTargetSize(width, height);
    if (sized && image->createBuffer(width, height))
        return image;
    if (!sized)
        Logger::instance->printf("PBuffer size %d x %d out of range (1 to %d)", width, height,
            MAX_RENDER_TARGET_SIDE);
    Logger::instance->printf("Unable to initiate PBuffer");
    delete image;
    return nullptr;
}

void destroyRenderTarget(Image* image)
{
    if (!image)
        return;
    // A pbuffer target releases its buffer through destroy before it is deleted; any other image
    // is only deleted.
    if (PBufferImage* target = dynamic_cast<PBufferImage*>(image))
        target->destroy();
    delete image;
}
