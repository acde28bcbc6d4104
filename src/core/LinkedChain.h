#pragma once

// Chains of nodes that carry their own links (the list's nodes, the string
// list, the flock's boids, the post-processing parameters) grow through one
// step: the node goes after the last one, or first into an empty chain.
template <class Node>
void appendToChain(Node*& first, Node*& last, int& count, Node* node, Node* Node::*prev, Node* Node::*next)
{
    node->*prev = last;
    node->*next = nullptr;
    if (last)
        last->*next = node;
    else
        first = node;
    last = node;
    ++count;
}
