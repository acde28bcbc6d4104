/*
 * Gathers the enabled nodes whose types are in a mask from a subtree in pre-order; type numbers
 * outside 0 to 31 never match because the mask has 32 bits.
 */
#include "sg/lighting/LightList.h"

#include "sg/Group.h"

namespace SG {

void collectLightNodes(Group* node, unsigned typeMask, List& list)
{
    if (!node || !node->isEnabled())
        return;
    int type = node->getNodeType();
    if (type >= 0 && type < 32 && (typeMask & nodeTypeBit(type)))
        list.pushBack(node);
    for (ListNode* entry = node->children.first; entry; entry = entry->next)
        collectLightNodes(static_cast<Group*>(entry->value), typeMask, list);
}

} // namespace SG
