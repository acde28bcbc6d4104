#include "render/ShaderIndex.h"

#include "core/List.h"
#include "render/Shader.h"

#include <algorithm>

namespace {
const Shader* shaderOf(const ListNode* node)
{
    return static_cast<const Shader*>(node->value);
}
}

ShaderIndex::Listing& ShaderIndex::listingOf(const ListNode* node)
{
    Listings& listings = byShader.find(shaderOf(node))->second;
    if (listings.first.node == node)
        return listings.first;
    return *std::find_if(listings.later.begin(), listings.later.end(),
                         [&](const Listing& listing) { return listing.node == node; });
}

void ShaderIndex::add(ListNode* node)
{
    Ends& ends = byName[shaderOf(node)->getName()];
    Listing listing{node, ends.last, nullptr};
    if (ends.last)
        listingOf(ends.last).nextNamed = node;
    else
        ends.first = node;
    ends.last = node;

    auto [at, isNew] = byShader.try_emplace(shaderOf(node));
    if (isNew)
        at->second.first = listing;
    else
        at->second.later.push_back(listing);
}

void ShaderIndex::remove(ListNode* node)
{
    auto shader = byShader.find(shaderOf(node));
    if (shader == byShader.end())
        return;
    Listings& listings = shader->second;
    auto later = std::find_if(listings.later.begin(), listings.later.end(),
                              [&](const Listing& listing) { return listing.node == node; });
    if (listings.first.node != node && later == listings.later.end())
        return;
    const Listing listing = listings.first.node == node ? listings.first : *later;

    auto name = byName.find(shaderOf(node)->getName());
    if (listing.prevNamed)
        listingOf(listing.prevNamed).nextNamed = listing.nextNamed;
    else
        name->second.first = listing.nextNamed;
    if (listing.nextNamed)
        listingOf(listing.nextNamed).prevNamed = listing.prevNamed;
    else
        name->second.last = listing.prevNamed;
    if (!name->second.first)
        byName.erase(name);

    if (listings.first.node != node) {
        listings.later.erase(later);
    } else if (listings.later.empty()) {
        byShader.erase(shader);
    } else {
        listings.first = listings.later.front();
        listings.later.erase(listings.later.begin());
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
