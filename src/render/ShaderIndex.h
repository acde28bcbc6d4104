#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class Shader;
struct ListNode;

// The shader registry's list nodes by shader name and by shader object,
// each key's nodes in list order, so the first node of a name or of an
// object is found without walking the list. Nodes are added as they are
// appended to the list's end; a shader keeps its name while it is listed.
class ShaderIndex {
public:
    void add(ListNode* node);
    void remove(ListNode* node);

    // The first listed node of a shader of this exact name, or null.
    ListNode* firstNamed(const std::string& name) const;
    // The first listed node holding this very shader, or null.
    ListNode* firstOf(const Shader* shader) const;

private:
    // The nodes of one key in list order; the first held apart, as most
    // keys have only one.
    struct Nodes {
        ListNode* first = nullptr;
        std::vector<ListNode*> later;
    };

    std::unordered_map<std::string, Nodes> byName;
    std::unordered_map<const Shader*, Nodes> byShader;
};
