#pragma once

#include "core/List.h"

namespace SG {

// The two passes over a list of nodes (Group pointers) with which the
// DefaultLighting root and the mirror draw: first the meshes and octrees,
// then everything else; each node in its world matrix.
void drawOpaqueNodes(const List& nodes);
void drawRemainingNodes(const List& nodes);
// The shadow of each shadow plane of the list (in world space) onto what the
// lighting root has drawn; the planes' children are in the list themselves
// and are drawn there.
void drawShadowPlanes(const List& nodes);

} // namespace SG
