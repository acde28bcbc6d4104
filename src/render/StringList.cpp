/*
 * Owns heap nodes that hold strings. pushBack appends a new node through appendToChain. popFront
 * unlinks the first node, moves its text out and deletes it. clear and the destructor pop until
 * the list is empty.
 */
#include "render/StringList.h"

#include "core/LinkedChain.h"

StringList::~StringList()
{
    clear();
}

void StringList::pushBack(const std::string& text)
{
    Node* node = new Node;
    node->text = text;
    appendToChain(first, last, count, node, &Node::prev, &Node::next);
}

std::string StringList::popFront()
{
    Node* node = first;
    // On an empty list, popFront returns an empty string and leaves count at zero.
    if (!node)
        return std::string();
    first = node->next;
    if (first)
        first->prev = nullptr;
    else
        last = nullptr;
    --count;
    std::string text = std::move(node->text);
    delete node;
    return text;
}

void StringList::clear()
{
    while (first)
        popFront();
}
