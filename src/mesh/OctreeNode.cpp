/*
 * Inner nodes own their eight children, leaves own their batches and index copy, and octant
 * derives the child cubes from the parent box.
 */
#include "mesh/OctreeNode.h"

#include "mesh/MeshBatch.h"

OctreeInnerNode::~OctreeInnerNode()
{
    for (OctreeNode* child : children)
        delete child;
}

BoundingBox OctreeInnerNode::octant(const BoundingBox& box, int index)
{
    Vector3 c(0.5f * (box.min.x + box.max.x), 0.5f * (box.min.y + box.max.y), 0.5f * (box.min.z + box.max.z));
    BoundingBox part;
    // Each set bit takes the upper half on its axis. For example, index 5 has bits 0 and 2 set, so
    // it takes the upper half in x and z and the lower half in y.
    part.min = Vector3((index & 1) ? c.x : box.min.x, (index & 2) ? c.y : box.min.y, (index & 4) ? c.z : box.min.z);
    part.max = Vector3((index & 1) ? box.max.x : c.x, (index & 2) ? box.max.y : c.y, (index & 4) ? box.max.z : c.z);
    part.makeCube();
    return part;
}

OctreeLeaf::~OctreeLeaf()
{
    for (ListNode* node = batches.first; node; node = node->next)
        delete static_cast<MeshBatch*>(node->value);
    batches.freeNodes();
    // The batches are deleted before the list nodes are freed, while they can still be reached
    // through the list.
    delete[] triangleIndices;
}
