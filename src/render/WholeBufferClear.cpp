/*
 * Clears the given buffers with the scissor test switched off for the clear, switching it back on
 * afterwards only if it was on.
 */
#include "render/WholeBufferClear.h"

void clearWholeBuffer(GLbitfield mask)
{
    const bool boxed = glIsEnabled(GL_SCISSOR_TEST);
    if (boxed)
        glDisable(GL_SCISSOR_TEST);
    glClear(mask);
    if (boxed)
        glEnable(GL_SCISSOR_TEST);
}
