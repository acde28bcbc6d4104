#pragma once

// The state an overlay effect saves around its drawing: the enable bits
// pushed with lighting and the depth test off (face culling too, unless
// asked to keep it), depth writes off (unless asked to keep them), the
// projection set to the given orthographic volume and the modelview to the
// identity, both pushed. endEffectOverlay restores all of it.
struct OverlayVolume {
    double left, right, bottom, top, zNear, zFar;
};

enum OverlayOptions {
    OVERLAY_DEFAULT = 0,
    OVERLAY_KEEP_CULL = 1,
    OVERLAY_KEEP_DEPTH_MASK = 2,
};

void beginEffectOverlay(const OverlayVolume& volume, int options = OVERLAY_DEFAULT);
void endEffectOverlay(int options = OVERLAY_DEFAULT);

// Moves the overlay's modelview to (x, y), then turns it by the rotation
// (degrees, counter-clockwise) and scales it about the pivot, which is given
// relative to (x, y).
void placeInOverlay(float x, float y, float pivotX, float pivotY, float rotation, float scaleX, float scaleY);
