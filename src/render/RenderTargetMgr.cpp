#include "render/RenderTargetMgr.h"

#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/PBufferImage.h"
#include "render/RenderTarget.h"

#include <GL/gl.h>

void clearRenderTarget(PBufferImage& target)
{
    GLint viewport[4] = {0, 0, 0, 0};
    GLfloat clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    // A target that cannot be drawn into leaves the window's buffer alone.
    if (!target.beginRender(target.getWidth(), target.getHeight()))
        return;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Depth and stencil too, whatever the masks, values and scissor in force.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPopAttrib();
    target.endRender(viewport[2], viewport[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

RenderTargetMgr::RenderTargetMgr()
    : Singleton(this)
{
}

RenderTargetMgr::~RenderTargetMgr()
{
    if (targets.count > 0)
        clear();
    targets.freeNodes();
}

bool RenderTargetMgr::add(Image* image)
{
    if (!image)
        return false;
    image->addRef();
    targets.pushBack(image);
    return true;
}

void RenderTargetMgr::clear()
{
    // The same target added twice is destroyed once.
    while (targets.first) {
        Image* image = static_cast<Image*>(targets.first->value);
        targets.erase(targets.first);
        for (ListNode* n = targets.first; n;)
            n = n->value == image ? targets.erase(n) : n->next;
        // Taken out of the image registry by identity: a name may be shared or empty.
        if (ImageMgr::instance)
            ImageMgr::instance->removeImage(image);
        destroyRenderTarget(image);
    }
}

void RenderTargetMgr::clearPictures()
{
    for (ListNode* node = targets.first; node; node = node->next)
        if (PBufferImage* target = dynamic_cast<PBufferImage*>(static_cast<Image*>(node->value)))
            clearRenderTarget(*target);
}
