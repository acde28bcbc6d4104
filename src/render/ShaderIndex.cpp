/*
 * Indexes the registry's list nodes by shader object and by name, so lookups need no walk over the
 * list. Each node gets a listing with an order taken from a counter that only grows. The listings
 * of one name form a doubly linked chain sorted by that order. The chain links are list nodes,
 * turned back into listings through listingOf, so every node linked in a chain must still be in
 * byShader. add files a node and splices it into its name's chain. remove unsplices the node and
 * may promote the shader's next listing to first. renamed moves every listing of a shader into the
 * chain of its new name.
 */
#include "render/ShaderIndex.h"

#include "core/List.h"
#include "render/Shader.h"

#include <algorithm>

namespace {
Shader* shaderOf(const ListNode* node)
{
    return static_cast<Shader*>(node->value);
}
}

ShaderIndex::~ShaderIndex()
{
    // Clears the back pointer only on shaders that still point at this index.
    for (auto& [shader, listings] : byShader) {
        if (shader->index == this)
            const_cast<Shader*>(shader)->index = nullptr;
    }
}

ShaderIndex::Listing& ShaderIndex::listingOf(const ListNode* node)
{
    // The node must be listed: neither lookup checks for a missing result.
    Listings& listings = byShader.find(shaderOf(node))->second;
    if (listings.first.node == node)
        return listings.first;
    return *std::find_if(listings.later.begin(), listings.later.end(),
                         [&](const Listing& listing) { return listing.node == node; });
}

void ShaderIndex::chain(Listing& listing)
{
    // Nodes are added at the list's end: a new one goes last at once.
    Ends& ends = byName[shaderOf(listing.node)->getName()];
    // Walks back from the name's last node while the order there is higher. For a fresh add the
    // new order is the highest, so the walk stops at once. For a renamed listing of order 7 in a
    // chain of orders 2, 5, 9, it passes 9 and lands between 5 and 9.
    ListNode* before = ends.second;
    while (before && listingOf(before).order > listing.order)
        before = listingOf(before).prevNamed;
    ListNode* after = before ? listingOf(before).nextNamed : ends.first;
    listing.prevNamed = before;
    listing.nextNamed = after;
    if (before)
        listingOf(before).nextNamed = listing.node;
    else
        ends.first = listing.node;
    if (after)
        listingOf(after).prevNamed = listing.node;
    else
        ends.second = listing.node;
}

void ShaderIndex::unchain(const Listing& listing, const std::string& name)
{
    auto ends = byName.find(name);
    if (listing.prevNamed)
        listingOf(listing.prevNamed).nextNamed = listing.nextNamed;
    else
        ends->second.first = listing.nextNamed;
    if (listing.nextNamed)
        listingOf(listing.nextNamed).prevNamed = listing.prevNamed;
    else
        ends->second.second = listing.prevNamed;
    // A chain whose first node is gone is empty, so the name is dropped and names() shows only
    // names in use.
    if (!ends->second.first)
        byName.erase(ends);
}

void ShaderIndex::add(ListNode* node)
{
    Shader* shader = shaderOf(node);
    auto [at, isNew] = byShader.try_emplace(shader);
    Listing& listing = isNew ? at->second.first : at->second.later.emplace_back();
    listing.node = node;
    // Orders are never reused, so list order can be rebuilt from them after renames.
    listing.order = added++;
    chain(listing);
    shader->index = this;
}

void ShaderIndex::remove(ListNode* node)
{
    auto shader = byShader.find(shaderOf(node));
    if (shader == byShader.end())
        return;
    Listings& listings = shader->second;
    auto later = std::find_if(listings.later.begin(), listings.later.end(),
                              [&](const Listing& listing) { return listing.node == node; });
    // A node that is not among this shader's listings leaves the index unchanged.
    if (listings.first.node != node && later == listings.later.end())
        return;
    // The chain is filed under the shader's current name; renamed keeps the two in step.
    unchain(listings.first.node == node ? listings.first : *later, shaderOf(node)->getName());

    if (listings.first.node != node) {
        listings.later.erase(later);
    } else if (listings.later.empty()) {
        if (shaderOf(node)->index == this)
            shaderOf(node)->index = nullptr;
        byShader.erase(shader);
    } else {
        // later is kept in order of adding, so its front is the next node of this shader in list
        // order.
        listings.first = listings.later.front();
        listings.later.erase(listings.later.begin());
    }
}

void ShaderIndex::renamed(const Shader* shader, const std::string& oldName)
{
    auto found = byShader.find(shader);
    // An unlisted shader, or a name set to the same value, moves nothing.
    if (found == byShader.end() || oldName == shader->getName())
        return;
    Listings& listings = found->second;
    // Each listing leaves the old name's chain and is sorted into the new one by its order.
    unchain(listings.first, oldName);
    chain(listings.first);
    for (Listing& listing : listings.later) {
        unchain(listing, oldName);
        chain(listing);
    }
}

ListNode* ShaderIndex::firstNamed(const std::string& name) const
{
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second.first;
}

ListNode* ShaderIndex::firstOf(const Shader* shader) const
{
    auto found = byShader.find(shader);
    return found == byShader.end() ? nullptr : found->second.first.node;
}
