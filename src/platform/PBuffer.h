#pragma once

// Off-screen render targets in the shape of WGL pbuffers, emulated with
// framebuffer objects. The WGL functions themselves are in Wgl.h.
namespace platform {

struct PBuffer;

// Draw and read buffer of the current surface: GL_FRONT and GL_BACK name the
// target's colour storage while a pbuffer is current, the window's buffers
// otherwise.
void drawAndReadBuffer(unsigned mode);

// Test hook: the next lost-buffer query of the pbuffer answers "lost".
void markPBufferLost(PBuffer* pbuffer);

} // namespace platform
