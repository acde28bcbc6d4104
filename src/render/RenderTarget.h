#pragma once

class Image;

// A 2-D render target of the kind the driver allows; null on failure.
Image* createPBuffer(int width, int height);
// Destroys the target's buffer and deletes it; nothing for null.
void destroyRenderTarget(Image* image);
