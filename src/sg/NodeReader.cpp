/*
 * Holds the two static helpers that node readers use to resolve names once a subtree exists.
 */
#include "sg/NodeReader.h"

#include "sg/Group.h"

namespace SG {

Group* NodeReader::findDescendant(Group* node, const std::string& name)
{
    if (!node)
        return nullptr;
    for (ListNode* entry = node->children.first; entry; entry = entry->next) {
        Group* child = static_cast<Group*>(entry->value);
        // A depth-first, preorder search: a child is checked before its own subtree, and earlier
        // siblings before later ones, so with duplicate names the first found in that order wins.
        if (child->getName() == name)
            return child;
        if (Group* found = findDescendant(child, name))
            return found;
    }
    return nullptr;
}

std::string NodeReader::popName(std::vector<std::string>& names)
{
    if (names.empty())
        return std::string();
    std::string last = names.back();
    names.pop_back();
    return last;
}

} // namespace SG
