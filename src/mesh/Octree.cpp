/*
 * Builds an octree over one mesh's triangles and draws the leaves a camera or sphere selects.
 * build clears any old tree, keeps the triangle indices that meet the root cube and calls split.
 * split recurses through the octants and hands each leaf to fillLeaf, which groups the leaf's
 * triangles into one index batch per shader. If the leaves hold more entries than the budget, the
 * whole tree is built again a level shallower. A draw is two steps: collectVisible or collectAll
 * walks the tree depth first on the shared stack and fills visibleLeaves, then drawVisible issues
 * one indexed draw per batch of those leaves.
 */
#include "mesh/Octree.h"

#include "app/Extensions.h"
#include "core/Logger.h"
#include "math/Camera.h"
#include "math/TriangleCube.h"
#include "mesh/Mesh.h"
#include "mesh/MeshBatch.h"
#include "mesh/OctreeNode.h"
#include "render/Shader.h"

#include <algorithm>
#include <cmath>

namespace {

// Per viewing-direction octant e (x ≥ 0: 1, y ≥ 0: 2, z ≥ 0: 4): the near
// octant first, e itself last.
const int CHILD_ORDERS[8][8] = {
    {7, 6, 5, 3, 4, 2, 1, 0},
    {6, 7, 4, 2, 5, 3, 0, 1},
    {5, 4, 7, 1, 6, 0, 3, 2},
    {4, 5, 6, 0, 7, 1, 2, 3},
    {3, 2, 1, 7, 0, 6, 5, 4},
    {2, 3, 0, 6, 1, 7, 4, 5},
    {1, 0, 3, 5, 2, 4, 7, 6},
    {0, 1, 2, 4, 3, 5, 6, 7},
};

// Reads the position of vertex index of the mesh; callers check the index range first.
Vector3 positionOf(const Mesh& mesh, int index)
{
    const float* p = mesh.vertices[index].position;
    return Vector3(p[0], p[1], p[2]);
}

// Sums the squared distances from the sphere's centre to the box along each axis, which is zero
// inside the box. For example, centre (5, 0, 0), radius 4 and the box [0, 1]³ give dx = 4 and 16 ≤
// 16, so they meet.
bool sphereMeetsBox(const BoundingSphere& sphere, const BoundingBox& box)
{
    auto gap = [](float v, float low, float high) { return v < low ? low - v : v > high ? v - high : 0.0f; };
    float dx = gap(sphere.center.x, box.min.x, box.max.x);
    float dy = gap(sphere.center.y, box.min.y, box.max.y);
    float dz = gap(sphere.center.z, box.min.z, box.max.z);
    return dx * dx + dy * dy + dz * dz <= sphere.radius * sphere.radius;
}


} // namespace

Octree::~Octree()
{
    clear();
}

// Deleting the root frees the whole tree, because inner nodes delete their children. The build
// settings and the mesh pointer stay, so build can call this between its attempts.
void Octree::clear()
{
    delete root;
    root = nullptr;
    leaves.freeNodes();
    visibleLeaves.resetCount();
    stack.clear();
    stackTop = 0;
    nodeCount = leafCount = visibleLeafCount = drawnTriangles = 0;
}

const int* Octree::childOrderFor(const Vector3& direction)
{
    // Each axis sets one bit of the row index. For example, direction (−1, 2, 3) gives 0 + 2 + 4 =
    // 6, so row 6 is used.
    int e = (direction.x >= 0.0f ? 1 : 0) + (direction.y >= 0.0f ? 2 : 0) + (direction.z >= 0.0f ? 4 : 0);
    return CHILD_ORDERS[e];
}

long Octree::entryBudget(int triangles)
{
    // For example, 1,000 triangles give 16,000 entries, which is below the floor, so the budget is
    // 1,048,576. 100,000 triangles give 1,600,000.
    return std::max(long(ENTRIES_PER_TRIANGLE) * long(triangles), long(MIN_ENTRY_BUDGET));
}

bool Octree::build(Mesh* source, int tris, float side, int depth)
{
    clear();
    mesh = source;
    maxTris = tris;
    boxSide = side;
    maxDepth = std::min(depth, MAX_DEPTH_LIMIT);
    // Without a mesh the tree stays empty and every draw returns at once.
    if (!mesh)
        return true;
    BoundingBox box;
    box.set(mesh->boundsMin, mesh->boundsMax);
    box.makeCube();
    totalTriangles = mesh->triangleCount();
    std::vector<int> all(static_cast<size_t>(totalTriangles));
    for (int i = 0; i < totalTriangles; ++i)
        all[size_t(i)] = i;
    // Drops any triangle that has a vertex index out of range, so none of those reaches a leaf.
    std::vector<int> list = meeting(box, all);

    // A level deeper multiplies the leaves that a large triangle meets by
    // about four: past the budget the tree is built again a level shallower.
    entryLimit = entryBudget(totalTriangles);
    // Each attempt starts over with a zero entry count. At depthLimit 1 the root is a single leaf,
    // so the loop ends there whatever the count.
    for (depthLimit = maxDepth;; --depthLimit) {
        entries = 0;
        root = split(box, list, 1);
        if (entries <= entryLimit || depthLimit <= 1)
            break;
        clear();
        if (Logger::instance)
            Logger::instance->printf("Octree leaves %d levels deep would hold more than %ld triangle entries; "
                                     "built one level shallower",
                depthLimit, entryLimit);
    }
    visibleLeaves.reserve(2 * leafCount);
    // Each node is pushed at most once in a walk, so a stack with one slot per node can never
    // overflow.
    stack.assign(size_t(nodeCount), nullptr);
    if (Logger::instance) {
        for (ListNode* node = leaves.first; node; node = node->next) {
            const OctreeLeaf* leaf = static_cast<const OctreeLeaf*>(node->value);
            if (leaf->triangleCount > 0)
                Logger::instance->printf("Octree Leaf with %d tris", leaf->triangleCount);
        }
        Logger::instance->printf("Octree %d nodes total, %d leafs", nodeCount, leafCount);
    }
    return true;
}

// Children get only the triangles that meet their parent's box: a triangle
// that meets a child's box meets its parent's, so the leaves end up with
// what a test against the whole mesh would give them. The split itself
// looks at the mesh's total triangle count only. Once the leaves hold more
// entries than the budget, the nodes left become empty leaves: the tree is
// built again shallower.
OctreeNode* Octree::split(const BoundingBox& box, std::vector<int>& list, int level)
{
    ++nodeCount;
    float side = box.max.x - box.min.x;
    // This is read once on entry. Entries added by earlier siblings inside the loop below are
    // caught through the check on the next line instead.
    const bool overBudget = entries > entryLimit;
    if (!overBudget && totalTriangles > maxTris && side > boxSide && level < maxDepth && level < depthLimit) {
        auto* inner = new OctreeInnerNode;
        inner->box = box;
        for (int i = 0; i < 8; ++i) {
            BoundingBox part = OctreeInnerNode::octant(box, i);
            // Once the budget has run out partway through the eight children, the remaining
            // children get no triangles and become empty leaves.
            std::vector<int> inside = entries > entryLimit ? std::vector<int>() : meeting(part, list);
            inner->children[i] = split(part, inside, level + 1);
            inner->children[i]->parent = inner;
            inner->children[i]->box = part;
        }
        return inner;
    }
    auto* leaf = new OctreeLeaf;
    leaf->box = box;
    // An over-budget leaf adds no entries and gets no batches. It still counts as a leaf so the
    // tree stays whole until build discards it.
    if (!overBudget) {
        entries += long(list.size());
        fillLeaf(*leaf, list);
    }
    leaves.pushBack(leaf);
    ++leafCount;
    return leaf;
}

// Maps the box onto a cube of side 1 centred on the origin before each test. For example, box [0,
// 10]³ has centre 5 and side 10, so the point (10, 0, 5) becomes (0.5, −0.5, 0).
std::vector<int> Octree::meeting(const BoundingBox& box, const std::vector<int>& list) const
{
    std::vector<int> result;
    const int vertexCount = mesh->vertexCount();
    Vector3 centre(0.5f * (box.min.x + box.max.x), 0.5f * (box.min.y + box.max.y), 0.5f * (box.min.z + box.max.z));
    float side = box.max.x - box.min.x;
    // A box without extent (every vertex in one point) holds every triangle.
    bool degenerate = !(side > 0.0f) || !std::isfinite(side);
    auto unit = [&](const Vector3& p) {
        return Vector3((p.x - centre.x) / side, (p.y - centre.y) / side, (p.z - centre.z) / side);
    };
    for (int index : list) {
        const int* v = mesh->triangles[index].vertexIndex;
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= vertexCount || v[1] >= vertexCount || v[2] >= vertexCount)
            continue;
        if (degenerate ||
            triangleMeetsUnitCube(unit(positionOf(*mesh, v[0])), unit(positionOf(*mesh, v[1])),
                unit(positionOf(*mesh, v[2]))))
            result.push_back(index);
    }
    return result;
}

// An empty list leaves the leaf with triangleCount 0 and no batches, and the collect walks skip
// such leaves.
void Octree::fillLeaf(OctreeLeaf& leaf, const std::vector<int>& list)
{
    if (list.empty())
        return;
    leaf.triangleCount = int(list.size());
    leaf.triangleIndices = new int[list.size()];
    std::copy(list.begin(), list.end(), leaf.triangleIndices);

    // Sizes first, then the indices, so each batch keeps the triangles' order.
    auto batchOf = [&leaf](const Shader* shader) -> MeshBatch* {
        // Finds a batch by comparing shader pointers in a linear search, so all triangles without
        // a shader share one batch.
        for (ListNode* node = leaf.batches.first; node; node = node->next) {
            MeshBatch* batch = static_cast<MeshBatch*>(node->value);
            if (batch->getShader() == shader)
                return batch;
        }
        return nullptr;
    };
    for (int index : list) {
        const Triangle& triangle = mesh->triangles[index];
        MeshBatch* batch = batchOf(triangle.getShader());
        if (!batch) {
            batch = new MeshBatch;
            batch->shader = triangle.shader;
            leaf.batches.pushBack(batch);
        }
        // Reserves three indices per triangle in this first pass. The second pass fills exactly
        // this many.
        batch->capacity += 3;
    }
    for (ListNode* node = leaf.batches.first; node; node = node->next) {
        MeshBatch* batch = static_cast<MeshBatch*>(node->value);
        batch->indices = new uint32_t[size_t(batch->capacity)];
    }
    for (int index : list) {
        const Triangle& triangle = mesh->triangles[index];
        MeshBatch* batch = batchOf(triangle.getShader());
        for (int corner = 0; corner < 3; ++corner)
            batch->indices[batch->count++] = uint32_t(triangle.vertexIndex[corner]);
    }
}

void Octree::push(OctreeNode* node)
{
    // When the stack is full the node is dropped without any signal.
    if (stackTop < int(stack.size()))
        stack[size_t(stackTop++)] = node;
}

// Depth first: a node whose box the frustum rejects is skipped along with its whole subtree.
// frameCounter counts each walk.
void Octree::collectVisible(const Camera& camera, bool reverse)
{
    visibleLeaves.resetCount();
    visibleLeafCount = 0;
    if (!root)
        return;
    const int* order = childOrderFor(camera.direction);
    for (int i = 0; i < 8; ++i)
        childOrder[i] = reverse ? order[7 - i] : order[i];
    frustum.fromCamera(camera);
    ++frameCounter;
    stackTop = 0;
    push(root);
    while (stackTop > 0) {
        OctreeNode* node = stack[size_t(--stackTop)];
        if (!frustum.containsBox(node->box))
            continue;
        if (node->kind == OctreeNode::INNER) {
            auto* inner = static_cast<OctreeInnerNode*>(node);
            // Pushing from the last entry down leaves childOrder[0] on top of the stack, so it is
            // visited first.
            for (int i = 7; i >= 0; --i)
                push(inner->children[childOrder[i]]);
        } else if (static_cast<OctreeLeaf*>(node)->triangleCount > 0) {
            visibleLeaves.add(static_cast<OctreeLeaf*>(node));
            ++visibleLeafCount;
        }
    }
}

// Without a sphere every leaf with triangles is collected. Pushing octants 0 to 7 means octant 7
// is popped first.
void Octree::collectAll(const BoundingSphere* sphere)
{
    visibleLeaves.resetCount();
    visibleLeafCount = 0;
    if (!root)
        return;
    ++frameCounter;
    stackTop = 0;
    push(root);
    while (stackTop > 0) {
        OctreeNode* node = stack[size_t(--stackTop)];
        if (sphere && !sphereMeetsBox(*sphere, node->box))
            continue;
        if (node->kind == OctreeNode::INNER) {
            auto* inner = static_cast<OctreeInnerNode*>(node);
            for (int i = 0; i < 8; ++i)
                push(inner->children[i]);
        } else if (static_cast<OctreeLeaf*>(node)->triangleCount > 0) {
            visibleLeaves.add(static_cast<OctreeLeaf*>(node));
            ++visibleLeafCount;
        }
    }
}

// Draws the collected leaves in collection order. drawnTriangles counts only the batches that pass
// the filter.
void Octree::drawVisible(Batches which, bool withShaders, bool inCurrentColour)
{
    drawnTriangles = 0;
    if (!mesh || visibleLeaves.getCount() == 0)
        return;
    mesh->enableArrays();
    // Turning off the colour array lets the current GL colour apply to every vertex.
    if (inCurrentColour)
        glDisableClientState(GL_COLOR_ARRAY);
    // A static mesh binds its own element buffer; the leaves' indices are ours.
    if (mesh->hasFlag(MESH_STATIC) && GL_ARB_vertex_buffer_object_Flag)
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    for (int i = 0; i < visibleLeaves.getCount(); ++i) {
        if (!inCurrentColour)
            glColor3f(1.0f, 1.0f, 1.0f);
        for (ListNode* node = visibleLeaves[i]->batches.first; node; node = node->next) {
            MeshBatch* batch = static_cast<MeshBatch*>(node->value);
            Shader* shader = batch->getShader();
            bool blended = shader && shader->isBlended();
            // A batch without a shader counts as opaque, and ALL_BATCHES lets every batch through.
            if ((which == OPAQUE_BATCHES && blended) || (which == BLENDED_BATCHES && !blended))
                continue;
            if (withShaders && shader)
                shader->apply();
            glDrawElements(GL_TRIANGLES, batch->count, GL_UNSIGNED_INT, batch->indices);
            if (withShaders && shader)
                shader->restore();
            // Each triangle adds three indices, so a batch of 36 indices adds 12 triangles.
            drawnTriangles += batch->count / 3;
        }
    }
    mesh->disableArrays();
}

void Octree::draw(const Camera& camera, bool reverse, bool withShaders)
{
    if (!root)
        return;
    collectVisible(camera, reverse);
    drawVisible(ALL_BATCHES, withShaders);
}

void Octree::drawOpaque(const Camera& camera, bool reverse, bool withShaders)
{
    if (!root)
        return;
    collectVisible(camera, reverse);
    drawVisible(OPAQUE_BATCHES, withShaders);
}

void Octree::drawBlended(const Camera& camera, bool reverse, bool withShaders)
{
    if (!root)
        return;
    collectVisible(camera, reverse);
    drawVisible(BLENDED_BATCHES, withShaders);
}

void Octree::drawCaster(const Camera& camera)
{
    if (!root)
        return;
    // Uses the reversed order, so the far octants come first, and draws the opaque batches only.
    collectVisible(camera, true);
    drawVisible(OPAQUE_BATCHES, false, true);
}

void Octree::drawAll()
{
    // Needs no root check here, because collectAll returns early without one and drawVisible then
    // finds no leaves.
    collectAll(nullptr);
    drawVisible(ALL_BATCHES, true);
}

void Octree::drawAll(const BoundingSphere& sphere)
{
    collectAll(&sphere);
    drawVisible(ALL_BATCHES, true);
}
