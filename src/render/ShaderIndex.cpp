#include "render/ShaderIndex.h"

#include "core/List.h"
#include "render/Shader.h"

#include <algorithm>

namespace {
const Shader* shaderOf(const ListNode* node)
{
    return static_cast<const Shader*>(node->value);
}

template <class Map, class Key>
void addNode(Map& map, const Key& key, ListNode* node)
{
    auto& nodes = map[key];
    if (!nodes.first)
        nodes.first = node;
    else
        nodes.later.push_back(node);
}

template <class Map, class Key>
void removeNode(Map& map, const Key& key, ListNode* node)
{
    auto found = map.find(key);
    if (found == map.end())
        return;
    auto& nodes = found->second;
    if (nodes.first == node) {
        if (nodes.later.empty()) {
            map.erase(found);
            return;
        }
        nodes.first = nodes.later.front();
        nodes.later.erase(nodes.later.begin());
    } else {
        auto at = std::find(nodes.later.begin(), nodes.later.end(), node);
        if (at != nodes.later.end())
            nodes.later.erase(at);
    }
}

template <class Map, class Key>
ListNode* firstIn(const Map& map, const Key& key)
{
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.first;
}
}

void ShaderIndex::add(ListNode* node)
{
    addNode(byName, shaderOf(node)->getName(), node);
    addNode(byShader, shaderOf(node), node);
}

void ShaderIndex::remove(ListNode* node)
{
    removeNode(byName, shaderOf(node)->getName(), node);
    removeNode(byShader, shaderOf(node), node);
}

ListNode* ShaderIndex::firstNamed(const std::string& name) const
{
    return firstIn(byName, name);
}

ListNode* ShaderIndex::firstOf(const Shader* shader) const
{
    return firstIn(byShader, shader);
}
