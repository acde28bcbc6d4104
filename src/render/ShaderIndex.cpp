#include "render/ShaderIndex.h"

#include "core/List.h"
#include "render/Shader.h"

namespace {
const Shader* shaderOf(const ListNode* node)
{
    return static_cast<const Shader*>(node->value);
}

template <class Map, class Key>
ListNode* firstIn(const Map& map, const Key& key)
{
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.first;
}
}

// Appends the node, whose links are nodeLinks, to the chain of its key.
template <class Key>
void ShaderIndex::link(std::unordered_map<Key, Ends>& ends, const Key& key, ListNode* node, Links& nodeLinks,
                       Links Chains::*chain)
{
    Ends& keyEnds = ends[key];
    nodeLinks.prev = keyEnds.last;
    if (keyEnds.last)
        (chains.find(keyEnds.last)->second.*chain).next = node;
    else
        keyEnds.first = node;
    keyEnds.last = node;
}

// Takes the node, whose links are links, out of the chain of its key.
template <class Key>
void ShaderIndex::unlink(std::unordered_map<Key, Ends>& ends, const Key& key, const Links& links,
                         Links Chains::*chain)
{
    auto found = ends.find(key);
    if (found == ends.end())
        return;
    if (links.prev)
        (chains.find(links.prev)->second.*chain).next = links.next;
    else
        found->second.first = links.next;
    if (links.next)
        (chains.find(links.next)->second.*chain).prev = links.prev;
    else
        found->second.last = links.prev;
    if (!found->second.first)
        ends.erase(found);
}

void ShaderIndex::add(ListNode* node)
{
    Chains& nodeChains = chains[node];
    link(byName, shaderOf(node)->getName(), node, nodeChains.named, &Chains::named);
    link(byShader, shaderOf(node), node, nodeChains.same, &Chains::same);
}

void ShaderIndex::remove(ListNode* node)
{
    auto found = chains.find(node);
    if (found == chains.end())
        return;
    unlink(byName, shaderOf(node)->getName(), found->second.named, &Chains::named);
    unlink(byShader, shaderOf(node), found->second.same, &Chains::same);
    chains.erase(found);
}

ListNode* ShaderIndex::firstNamed(const std::string& name) const
{
    return firstIn(byName, name);
}

ListNode* ShaderIndex::firstOf(const Shader* shader) const
{
    return firstIn(byShader, shader);
}
