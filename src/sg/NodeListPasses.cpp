/*
 * Draws a list of scene nodes in two passes and then the shadows of its shadow planes. Each node
 * is drawn inside its own world matrix, between a push and a pop. The first pass draws only meshes
 * and octrees; for meshes split into two-pass blending, only the opaque batches. The second pass
 * draws their blended parts and every other node except octrees.
 */
#include "sg/NodeListPasses.h"

#include "sg/Group.h"
#include "sg/mesh/Mesh.h"
#include "sg/shadows/ShadowPlane.h"

#include <GL/gl.h>

namespace SG {

void drawOpaqueNodes(const List& nodes)
{
    for (ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = static_cast<Group*>(entry->value);
        int type = node->getNodeType();
        if (type != NODE_MESH && type != NODE_OCTREE)
            continue;
        node->pushWorldMatrix();
        // The dynamic_cast guards against a node whose type tag says mesh but that is not a Mesh;
        // such a node, like a plain mesh or any octree, is drawn whole.
        Mesh* mesh = type == NODE_MESH ? dynamic_cast<Mesh*>(node) : nullptr;
        if (mesh && mesh->twoPassBlending)
            mesh->drawOpaqueBatches(true);
        else
            node->draw();
        // Popping here restores the caller's modelview for the next node.
        glPopMatrix();
    }
}

void drawRemainingNodes(const List& nodes)
{
    for (ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = static_cast<Group*>(entry->value);
        int type = node->getNodeType();
        // Octrees were drawn whole in the first pass.
        if (type == NODE_OCTREE)
            continue;
        node->pushWorldMatrix();
        Mesh* mesh = type == NODE_MESH ? dynamic_cast<Mesh*>(node) : nullptr;
        if (mesh && mesh->twoPassBlending)
            mesh->drawBlendedPart(true);
        else if (type == NODE_LENS_FLARE)
            node->render();
        else
            node->draw();
        glPopMatrix();
    }
}

void drawShadowPlanes(const List& nodes)
{
    for (ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = static_cast<Group*>(entry->value);
        if (node->getNodeType() != NODE_SHADOW_PLANE)
            continue;
        // No world matrix is pushed here; the shadow is drawn in world space.
        if (ShadowPlane* plane = dynamic_cast<ShadowPlane*>(node))
            plane->drawShadow();
    }
}

} // namespace SG
