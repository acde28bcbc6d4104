#include "sg/NodeListPasses.h"

#include "sg/Group.h"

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
        node->draw();
        glPopMatrix();
    }
}

void drawRemainingNodes(const List& nodes)
{
    for (ListNode* entry = nodes.first; entry; entry = entry->next) {
        Group* node = static_cast<Group*>(entry->value);
        int type = node->getNodeType();
        if (type == NODE_OCTREE)
            continue;
        node->pushWorldMatrix();
        if (type == NODE_LENS_FLARE)
            node->render();
        else
            node->draw();
        glPopMatrix();
    }
}

} // namespace SG
