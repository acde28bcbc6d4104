#pragma once

#include "core/List.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "mesh/DynArray.h"

#include <vector>

class Camera;
class Mesh;
struct OctreeLeaf;
struct OctreeNode;

// Splits the triangles of one large static mesh into the leaves of a regular
// octree, one index batch per shader and leaf, and draws only the leaves in
// a view volume (or a sphere), near octants first. The mesh is not owned.
class Octree {
public:
    // Deeper trees would hold 8^(depth − 1) leaves: eight levels are already
    // two million. Builds clamp the depth to this.
    static constexpr int MAX_DEPTH_LIMIT = 7;
    // A large triangle is entered in every leaf it meets, thousands at the
    // deepest levels. The leaves of a tree hold at most this many entries
    // per mesh triangle (and at least MIN_ENTRY_BUDGET): a tree that would
    // hold more is built a level shallower, with a log line.
    static constexpr int ENTRIES_PER_TRIANGLE = 16;
    static constexpr int MIN_ENTRY_BUDGET = 1 << 20;
    static long entryBudget(int triangles);

    Octree() = default;
    ~Octree();
    Octree(const Octree&) = delete;
    Octree& operator=(const Octree&) = delete;

    // A node is split while the mesh has more than maxTris triangles, its
    // side exceeds boxSide and its level (root 1) is below maxDepth (and the
    // depth the entry budget allows); every leaf takes the triangles that
    // meet its box. Replaces an earlier tree.
    bool build(Mesh* mesh, int maxTris, float boxSide, int maxDepth);

    // The leaves in the camera's view volume, every batch, or only the
    // opaque or the blended ones; with withShaders each batch's shader
    // around its draw.
    void draw(const Camera& camera, bool reverse, bool withShaders);
    void drawOpaque(const Camera& camera, bool reverse, bool withShaders);
    void drawBlended(const Camera& camera, bool reverse, bool withShaders);
    // The visible opaque batches without shaders, without the leaves' white
    // and without vertex colours: in the current colour, as a shadow caster.
    void drawCaster(const Camera& camera);
    // Every leaf with triangles, with shaders, octant 7 first.
    void drawAll();
    // The same, limited to the leaves whose box meets the sphere.
    void drawAll(const BoundingSphere& sphere);

    // The child order and the visible leaves of a draw, without drawing.
    void collectVisible(const Camera& camera, bool reverse);
    // The row of the child-order table for a viewing direction.
    static const int* childOrderFor(const Vector3& direction);

    Mesh* getMesh() const { return mesh; }
    const OctreeNode* getRoot() const { return root; }
    int getMaxTris() const { return maxTris; }
    float getBoxSide() const { return boxSide; }
    int getMaxDepth() const { return maxDepth; }
    int getNodeCount() const { return nodeCount; }
    int getLeafCount() const { return leafCount; }
    int getVisibleLeafCount() const { return visibleLeafCount; }
    int getDrawnTriangles() const { return drawnTriangles; }
    int getFrameCounter() const { return frameCounter; }
    const int* getChildOrder() const { return childOrder; }
    const DynArray<OctreeLeaf*>& getVisibleLeaves() const { return visibleLeaves; }
    const List& getLeaves() const { return leaves; }

private:
    enum Batches { ALL_BATCHES, OPAQUE_BATCHES, BLENDED_BATCHES };

    void clear();
    OctreeNode* split(const BoundingBox& box, std::vector<int>& list, int level);
    void fillLeaf(OctreeLeaf& leaf, const std::vector<int>& list);
    std::vector<int> meeting(const BoundingBox& box, const std::vector<int>& list) const;
    void push(OctreeNode* node);
    void collectAll(const BoundingSphere* sphere);
    void drawVisible(Batches which, bool withShaders, bool inCurrentColour = false);

    int maxTris = 50;
    int maxDepth = 32;
    float boxSide = 100.0f;
    Mesh* mesh = nullptr;
    OctreeNode* root = nullptr;
    List leaves;
    DynArray<OctreeLeaf*> visibleLeaves;
    std::vector<OctreeNode*> stack;
    int stackTop = 0;
    Frustum frustum;
    int frameCounter = 0;
    int nodeCount = 0;
    int leafCount = 0;
    int visibleLeafCount = 0;
    int drawnTriangles = 0;
    int childOrder[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int totalTriangles = 0;
    // Of the build: the deepest level it may reach, the leaf entries so far
    // and the budget.
    int depthLimit = MAX_DEPTH_LIMIT;
    long entries = 0;
    long entryLimit = 0;
};
