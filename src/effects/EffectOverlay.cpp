/*
 * Saves and restores GL state around an effect drawn in screen space, and places shapes within
 * that space.
 */
#include "effects/EffectOverlay.h"

#include "render/OverlayProjection.h"

#include <GL/gl.h>

void beginEffectOverlay(const OverlayVolume& volume, int options)
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // Each option bit skips one change here and its matching restore in endEffectOverlay, so both
    // calls need the same options; the depth mask lies outside GL_ENABLE_BIT and is restored by
    // hand.
    if (!(options & OVERLAY_KEEP_CULL))
        glDisable(GL_CULL_FACE);
    if (!(options & OVERLAY_KEEP_DEPTH_MASK))
        glDepthMask(GL_FALSE);
    beginOverlayProjection(volume.left, volume.right, volume.bottom, volume.top, volume.zNear, volume.zFar);
}

void endEffectOverlay(int options)
{
    endOverlayProjection();
    if (!(options & OVERLAY_KEEP_DEPTH_MASK))
        glDepthMask(GL_TRUE);
    glPopAttrib();
}

void placeInOverlay(float x, float y, float pivotX, float pivotY, float rotation, float scaleX, float scaleY)
{
    // The calls compose right to left on the vertices: move by minus the pivot, scale, rotate,
    // move back by the pivot, then move to (x, y).
    glTranslatef(x, y, 0);
    glTranslatef(pivotX, pivotY, 0);
    glRotatef(rotation, 0, 0, 1);
    glScalef(scaleX, scaleY, 1);
    glTranslatef(-pivotX, -pivotY, 0);
}
