#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class Shader;
struct ListNode;

// The shader registry's list nodes by shader name and by shader object,
// each name's nodes chained in list order, so the first node of a name or
// of an object is found without walking the list, and a node leaves its
// name without a walk over its namesakes. Nodes are added as they are
// appended to the list's end; a shader keeps its name while it is listed.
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
    // The first and the last node of one name.
    struct Ends {
        ListNode* first = nullptr;
        ListNode* last = nullptr;
    };
    // One node of a shader and its neighbours among the nodes of its name.
    struct Listing {
        ListNode* node = nullptr;
        ListNode* prevNamed = nullptr;
        ListNode* nextNamed = nullptr;
    };
    // The listings of one shader in list order; the first held apart, as a
    // shader is nearly always listed once.
    struct Listings {
        Listing first;
        std::vector<Listing> later;
    };

    // The listing of a node that is in the index.
    Listing& listingOf(const ListNode* node);

    std::unordered_map<std::string, Ends> byName;
    std::unordered_map<const Shader*, Listings> byShader;
};
