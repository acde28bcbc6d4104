/*
 * Pushes both matrix stacks around 2-D drawing. Each begin must be matched by one end, or the
 * projection and modelview stacks stay one level deeper.
 */
#include "render/OverlayProjection.h"

#include <GL/gl.h>

void beginOverlayProjection(double left, double right, double bottom, double top, double nearZ, double farZ)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, nearZ, farZ);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void endOverlayProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
