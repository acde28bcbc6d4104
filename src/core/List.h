#pragma once

// The engine's doubly linked list of untyped pointers. Nodes belong to the
// list; values never do. Iterate by hand over first/next or last/prev.
struct ListNode {
    void* value = nullptr;
    ListNode* prev = nullptr;
    ListNode* next = nullptr;
};

struct List {
    ListNode* first = nullptr;
    ListNode* last = nullptr;
    int count = 0;

    ListNode* pushBack(void* value);
    bool insertBefore(ListNode* position, void* value);
    ListNode* erase(ListNode* node);
    void freeNodes();
};
