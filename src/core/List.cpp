/*
 * Keeps first, last and count consistent as nodes come and go; nodes are made with new here and
 * deleted by erase and freeNodes, while their values are never touched.
 */
#include "core/List.h"

#include "core/LinkedChain.h"

ListNode* List::pushBack(void* value)
{
    ListNode* node = new ListNode;
    node->value = value;
    appendToChain(first, last, count, node, &ListNode::prev, &ListNode::next);
    return node;
}

bool List::insertBefore(ListNode* position, void* value)
{
    if (!position)
        return false;
    ListNode* node = new ListNode;
    node->value = value;
    // A position at the head makes the new node the list's first.
    node->next = position;
    node->prev = position->prev;
    if (position->prev)
        position->prev->next = node;
    else
        first = node;
    position->prev = node;
    ++count;
    return true;
}

ListNode* List::erase(ListNode* node)
{
    if (!node)
        return nullptr;
    // Taken before the delete so the caller can keep iterating from the returned node.
    ListNode* following = node->next;
    if (node->prev)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        last = node->prev;
    delete node;
    --count;
    return following;
}

void List::freeNodes()
{
    ListNode* node = first;
    while (node) {
        ListNode* following = node->next;
        delete node;
        node = following;
    }
    first = last = nullptr;
    count = 0;
}
