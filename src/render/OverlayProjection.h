#pragma once

// The projection of 2-D drawing: pushes the projection and modelview
// matrices, sets the projection to the orthographic volume given and the
// modelview to identity, and leaves the modelview matrix current.
// endOverlayProjection pops both again (modelview current). Enables, depth
// mask and blending are the caller's.
void beginOverlayProjection(double left, double right, double bottom, double top, double nearZ, double farZ);
void endOverlayProjection();
