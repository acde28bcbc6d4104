#pragma once

#include "core/List.h"
#include "math/BoundingBox.h"

// A node of an octree: an inner node with eight children, or a leaf with
// the mesh triangles that meet its box, batched by shader.
struct OctreeNode {
    enum Kind { INNER = 0, LEAF = 1 };

    explicit OctreeNode(Kind k) : kind(k) {}
    virtual ~OctreeNode() = default;
    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;

    Kind kind;
    OctreeNode* parent = nullptr;
    BoundingBox box; // a cube
};

// Children indexed by octant: bit 0 upper half in x, bit 1 in y, bit 2 in z.
struct OctreeInnerNode : OctreeNode {
    OctreeInnerNode() : OctreeNode(INNER) {}
    ~OctreeInnerNode() override; // deletes the children

    // The cube of one octant of box.
    static BoundingBox octant(const BoundingBox& box, int index);

    OctreeNode* children[8] = {};
};

struct OctreeLeaf : OctreeNode {
    OctreeLeaf() : OctreeNode(LEAF) {}
    ~OctreeLeaf() override; // frees the batches, giving their shaders back

    int triangleCount = 0;
    int* triangleIndices = nullptr; // into the mesh's triangle array
    List batches;                   // owned MeshBatch, in first-use order
};
