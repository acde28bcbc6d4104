#pragma once

#include <string>
#include <unordered_map>

class Shader;
struct ListNode;

// The shader registry's list nodes by shader name and by shader object,
// each key's nodes chained in list order, so the first node of a name or of
// an object is found without walking the list, and a node leaves its chains
// without a walk over its namesakes. Nodes are added as they are appended
// to the list's end; a shader keeps its name while it is listed.
class ShaderIndex {
public:
    void add(ListNode* node);
    // A node that was never added is ignored.
    void remove(ListNode* node);

    // The first listed node of a shader of this exact name, or null.
    ListNode* firstNamed(const std::string& name) const;
    // The first listed node holding this very shader, or null.
    ListNode* firstOf(const Shader* shader) const;

private:
    // The first and the last node of one key.
    struct Ends {
        ListNode* first = nullptr;
        ListNode* last = nullptr;
    };
    // A node's neighbours in the chain of one key.
    struct Links {
        ListNode* prev = nullptr;
        ListNode* next = nullptr;
    };
    // A node's neighbours among the nodes of its name and of its shader.
    struct Chains {
        Links named;
        Links same;
    };

    template <class Key>
    void link(std::unordered_map<Key, Ends>& ends, const Key& key, ListNode* node, Links& nodeLinks,
              Links Chains::*chain);
    template <class Key>
    void unlink(std::unordered_map<Key, Ends>& ends, const Key& key, const Links& links, Links Chains::*chain);

    std::unordered_map<std::string, Ends> byName;
    std::unordered_map<const Shader*, Ends> byShader;
    std::unordered_map<const ListNode*, Chains> chains;
};
