#pragma once

class Image;

// A 2-D render target of the kind the driver allows; null on failure.
// The largest side of a render target or depth map a script may ask for: a
// 4096 by 4096 target takes 64 MB of colour and as much of depth.
constexpr int MAX_RENDER_TARGET_SIDE = 4096;

// True when both sides are within 1..MAX_RENDER_TARGET_SIDE.
bool isRenderTargetSize(int width, int height);

Image* createPBuffer(int width, int height);
// Destroys the target's buffer and deletes it; nothing for null.
void destroyRenderTarget(Image* image);
