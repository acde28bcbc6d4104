/*
 * Draws one untextured quad in overlay coordinates with the effect's blend mode. The enable bits
 * are pushed before and popped after, so lighting, depth test and culling return to their earlier
 * state.
 */
#include "effects/OverlayQuad.h"

#include "effects/Effect.h"
#include "render/DrawMode.h"
#include "render/OverlayProjection.h"

#include <GL/gl.h>

void drawOverlayQuad(Effect& effect, const float* rgba, float x, float y, float width, float height)
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    setBlendMode(static_cast<DrawMode>(effect.getDrawMode()));
    beginOverlayProjection(0, 640, 0, 480, 0, 1);
    glColor4fv(rgba);
    glBegin(GL_QUADS);
    glVertex3f(x, y, 0);
    glVertex3f(x, y + height, 0);
    glVertex3f(x + width, y + height, 0);
    glVertex3f(x + width, y, 0);
    glEnd();
    effect.endDrawMode();
    endOverlayProjection();
    glPopAttrib();
}
