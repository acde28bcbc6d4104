#pragma once

#include <GL/gl.h>

// glClear of the whole buffer, whatever scissor box is in force. Inside a
// box a driver may clear by drawing a quad, with programs of its own that
// a clear of the whole buffer never needs (the start-up warm-up draws its
// frames into a box).
void clearWholeBuffer(GLbitfield mask);
