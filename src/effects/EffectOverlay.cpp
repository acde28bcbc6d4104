#include "effects/EffectOverlay.h"

#include <GL/gl.h>

void beginEffectOverlay(const OverlayVolume& volume, int options)
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (!(options & OVERLAY_KEEP_CULL))
        glDisable(GL_CULL_FACE);
    if (!(options & OVERLAY_KEEP_DEPTH_MASK))
        glDepthMask(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(volume.left, volume.right, volume.bottom, volume.top, volume.zNear, volume.zFar);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void endEffectOverlay(int options)
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (!(options & OVERLAY_KEEP_DEPTH_MASK))
        glDepthMask(GL_TRUE);
    glPopAttrib();
}
