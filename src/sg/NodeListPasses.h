#pragma once

#include "core/List.h"

namespace SG {

// The two passes over a list of nodes (Group pointers) with which the
// DefaultLighting root and the mirror draw: first the meshes and octrees,
// then everything else; each node in its world matrix, but for the shadow
// plane, which renders in world space.
void drawOpaqueNodes(const List& nodes);
void drawRemainingNodes(const List& nodes);

} // namespace SG
