#pragma once

#include <GL/gl.h>

// Logs the pending OpenGL errors, one line each with the time. A frame logs
// at most MAX_GL_ERRORS_PER_FRAME of them: a lost context never stops
// returning errors.
constexpr int MAX_GL_ERRORS_PER_FRAME = 8;

void checkGLErrors(float time);

// The same over any error query (checkGLErrors passes glGetError).
void checkGLErrors(float time, GLenum (*getError)());
