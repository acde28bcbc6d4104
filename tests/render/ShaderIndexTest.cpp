// The registry's index against a walk over the list it indexes, as nodes
// of few names, some holding the same shader, leave in a shuffled order.
#include "core/List.h"
#include "render/Shader.h"
#include "render/ShaderIndex.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

ListNode* firstByWalk(const List& list, bool (*matches)(const ListNode*, const void*), const void* key)
{
    for (ListNode* node = list.first; node; node = node->next) {
        if (matches(node, key))
            return node;
    }
    return nullptr;
}

bool hasName(const ListNode* node, const void* name)
{
    return static_cast<const Shader*>(node->value)->getName() == *static_cast<const std::string*>(name);
}

bool holds(const ListNode* node, const void* shader)
{
    return node->value == shader;
}

} // namespace

TEST(ShaderIndex, LookupsMatchAWalkAsNodesLeaveInAnyOrder)
{
    const std::vector<std::string> names = {"a", "b", "a", "", "a", "b"};
    std::vector<std::unique_ptr<Shader>> shaders;
    for (const std::string& name : names) {
        shaders.push_back(std::make_unique<Shader>());
        shaders.back()->setName(name);
    }
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        List list;
        ShaderIndex index;
        // Every shader listed, some of them again further on.
        std::vector<ListNode*> nodes;
        for (int i = 0; i < 40; ++i) {
            Shader* shader = shaders[i < int(shaders.size()) ? size_t(i) : random() % shaders.size()].get();
            nodes.push_back(list.pushBack(shader));
            index.add(nodes.back());
        }
        while (!nodes.empty()) {
            size_t pick = random() % nodes.size();
            index.remove(nodes[pick]);
            list.erase(nodes[pick]);
            nodes.erase(nodes.begin() + long(pick));
            for (const std::string& name : names)
                ASSERT_EQ(index.firstNamed(name), firstByWalk(list, hasName, &name)) << seed << " \"" << name << '"';
            for (const auto& shader : shaders)
                ASSERT_EQ(index.firstOf(shader.get()), firstByWalk(list, holds, shader.get())) << seed;
        }
        // A node that was never added changes nothing; names and shaders
        // come back after their last node went.
        ListNode* added = list.pushBack(shaders[0].get());
        index.add(added);
        ListNode* stray = list.pushBack(shaders[0].get());
        index.remove(stray);
        EXPECT_EQ(index.firstNamed("a"), added);
        EXPECT_EQ(index.firstOf(shaders[0].get()), added);
        list.freeNodes();
    }
}

TEST(ShaderIndex, AddsAndRenamesBetweenRemovalsKeepLookupsAsAWalk)
{
    // Nodes come and go in any order and shaders change names while listed:
    // a node added after its name's last one left must not follow that node.
    const std::vector<std::string> names = {"a", "b", "", "c"};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::unique_ptr<Shader>> shaders;
        for (int i = 0; i < 6; ++i) {
            shaders.push_back(std::make_unique<Shader>());
            shaders.back()->setName(names[size_t(i) % names.size()]);
        }
        List list;
        ShaderIndex index;
        std::vector<ListNode*> nodes;
        for (int step = 0; step < 300; ++step) {
            const unsigned what = random() % 10;
            if (what < 4 && !nodes.empty()) {
                size_t pick = random() % nodes.size();
                index.remove(nodes[pick]);
                list.erase(nodes[pick]);
                nodes.erase(nodes.begin() + long(pick));
            } else if (what < 8) {
                nodes.push_back(list.pushBack(shaders[random() % shaders.size()].get()));
                index.add(nodes.back());
            } else {
                shaders[random() % shaders.size()]->setName(names[random() % names.size()]);
            }
            for (const std::string& name : names)
                ASSERT_EQ(index.firstNamed(name), firstByWalk(list, hasName, &name))
                    << seed << " step " << step << " \"" << name << '"';
            for (const auto& shader : shaders)
                ASSERT_EQ(index.firstOf(shader.get()), firstByWalk(list, holds, shader.get())) << seed;
        }
        list.freeNodes();
    }
}
