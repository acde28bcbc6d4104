#pragma once

#include "core/NameHash.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class Shader;
struct ListNode;

// The shader registry's list nodes by shader name and by shader object,
// each name's nodes chained in list order, so the first node of a name or
// of an object is found without walking the list, and a node leaves its
// name without a walk over its namesakes. Nodes are added as they are
// appended to the list's end. A listed shader that is renamed moves to its
// new name's chain, in list order; a shader is listed by one index at a time.
class ShaderIndex {
public:
    ShaderIndex() = default;
    ~ShaderIndex();
    ShaderIndex(const ShaderIndex&) = delete;
    ShaderIndex& operator=(const ShaderIndex&) = delete;

    void add(ListNode* node);
    // A node that was never added is ignored.
    void remove(ListNode* node);

    // The first listed node of a shader of this exact name, or null.
    ListNode* firstNamed(const std::string& name) const;
    // The first listed node holding this very shader, or null.
    ListNode* firstOf(const Shader* shader) const;

    // The names, for a look at how they spread over the table's buckets.
    const NameMap<std::pair<ListNode*, ListNode*>>& names() const { return byName; }

private:
    friend class Shader;

    // One node of a shader, its place in the list and its neighbours among
    // the nodes of its name.
    struct Listing {
        ListNode* node = nullptr;
        uint64_t order = 0;
        ListNode* prevNamed = nullptr;
        ListNode* nextNamed = nullptr;
    };
    // The listings of one shader in list order; the first held apart, as a
    // shader is nearly always listed once.
    struct Listings {
        Listing first;
        std::vector<Listing> later;
    };
    // The first and the last node of one name.
    using Ends = std::pair<ListNode*, ListNode*>;

    // The listing of a node that is in the index.
    Listing& listingOf(const ListNode* node);
    // Takes a listing out of the chain of its name, filed under `name`.
    void unchain(const Listing& listing, const std::string& name);
    // Puts a listing into the chain of its shader's name, in list order.
    void chain(Listing& listing);
    // Called by the shader once its name has changed from `oldName`.
    void renamed(const Shader* shader, const std::string& oldName);

    NameMap<Ends> byName;
    std::unordered_map<const Shader*, Listings> byShader;
    uint64_t added = 0;
};
