#pragma once

namespace SG {

// The marching-cubes tables in the cell numbering of MetaballGrid: corners
// 0 (i, j, k), 1 (i, j, k+1), 2 (i, j+1, k+1), 3 (i, j+1, k), 4 to 7 the same
// at i+1; edges (0,1) (1,2) (2,3) (3,0) (4,5) (5,6) (6,7) (7,4) (0,4) (1,5)
// (2,6) (3,7). A case's bit c is set when corner c lies below the level.
// Diagonal corners of a face that are both below are kept apart, so that
// neighbouring cells agree and the surface has no holes.
extern const int metaballEdgeCorners[12][2];
extern const int metaballEdgeTable[256];
extern const int metaballTriangleTable[256][16];

} // namespace SG
