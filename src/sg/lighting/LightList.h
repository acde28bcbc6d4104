#pragma once

#include "core/List.h"

namespace SG {

class Group;

// The bit of a node type in a type mask.
constexpr unsigned nodeTypeBit(int type)
{
    return 1u << type;
}

// Appends the node and every node below it whose type is in the mask, in
// pre-order; a null or disabled node is skipped with its subtree.
void collectLightNodes(Group* node, unsigned typeMask, List& list);

} // namespace SG
