#pragma once

#include <string>

// A doubly linked list of owned strings.
class StringList {
public:
    struct Node {
        std::string text;
        Node* prev = nullptr;
        Node* next = nullptr;
    };

    StringList() = default;
    ~StringList();
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    void pushBack(const std::string& text);
    // Callers pop only while count is above zero.
    std::string popFront();
    void clear();

    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
};
