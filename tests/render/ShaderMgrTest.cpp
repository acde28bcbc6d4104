// The shader registry's counted handles: who deletes a shader and when.
#include "render/RenderState.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {
// Records its own deletion.
class TracedState : public RenderState {
public:
    TracedState(std::vector<std::string>& log, std::string name)
        : RenderState(RenderState::ALPHA), log(log), name(std::move(name))
    {
    }
    ~TracedState() override { log.push_back(name); }
    void apply() override {}
    void restore() override {}
    void write(std::ostream&) override {}

    std::vector<std::string>& log;
    std::string name;
};

class ShaderMgrTest : public ::testing::Test {
protected:
    void TearDown() override { ShaderMgr::instance->clear(); }

    Shader* add(const std::string& name, const std::string& tag)
    {
        auto* shader = new Shader;
        shader->setName(name);
        shader->addState(new TracedState(deleted, tag));
        EXPECT_TRUE(ShaderMgr::instance->addShader(shader));
        return shader;
    }

    std::vector<std::string> deleted;
};
}

TEST_F(ShaderMgrTest, FoundTwiceAndGivenBackTwiceIsDeleted)
{
    Shader* shader = add("glass", "glass");
    EXPECT_EQ(shader->refCount, 1);
    Ref a = ShaderMgr::instance->findShader("glass");
    Ref b = ShaderMgr::instance->findShader("glass");
    EXPECT_EQ(a.get(), shader);
    EXPECT_EQ(shader->refCount, 3);

    EXPECT_TRUE(ShaderMgr::instance->releaseShader(a));
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(deleted.empty());
    EXPECT_TRUE(ShaderMgr::instance->releaseShader(b));
    EXPECT_EQ(deleted, std::vector<std::string>{"glass"});
    EXPECT_TRUE(ShaderMgr::instance->findShader("glass").isNull());
    EXPECT_EQ(ShaderMgr::instance->shaderCount(), 0);
}

TEST_F(ShaderMgrTest, NullsAreRefused)
{
    Ref none;
    EXPECT_FALSE(ShaderMgr::instance->addShader(nullptr));
    EXPECT_FALSE(ShaderMgr::instance->releaseShader(none));
    EXPECT_TRUE(ShaderMgr::instance->findShader("").isNull());
    add("", "unnamed");
    Ref unnamed = ShaderMgr::instance->findShader("");
    EXPECT_FALSE(unnamed.isNull()); // an empty name equals only an empty name
    EXPECT_TRUE(ShaderMgr::instance->findShader(" ").isNull());
    ShaderMgr::instance->releaseShader(unnamed);
    EXPECT_EQ(ShaderMgr::instance->removeShader("nothing"), nullptr);
}

TEST_F(ShaderMgrTest, ReleasingTheLaterOfTwoNamesakesDeletesThatOne)
{
    Shader* first = add("twin", "first");
    Shader* later = add("twin", "later");
    Ref handle(later);
    EXPECT_TRUE(ShaderMgr::instance->releaseShader(handle));

    EXPECT_EQ(deleted, std::vector<std::string>{"later"});
    EXPECT_EQ(ShaderMgr::instance->shaderCount(), 1);
    EXPECT_EQ(ShaderMgr::instance->shaders.first->value, first);
    EXPECT_EQ(first->refCount, 1);
    Ref found = ShaderMgr::instance->findShader("twin");
    EXPECT_EQ(found.get(), first);
    ShaderMgr::instance->releaseShader(found);
    // Its last user gave it back: only the registry held it, so it went too.
    EXPECT_EQ(deleted, (std::vector<std::string>{"later", "first"}));
}

TEST_F(ShaderMgrTest, ClearDeletesShadersStillInUse)
{
    add("a", "a");
    Shader* b = add("b", "b");
    b->addRef(); // two users that never give it back
    b->addRef();
    ShaderMgr::instance->clear();
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ShaderMgr::instance->shaderCount(), 0);
}

TEST_F(ShaderMgrTest, RemoveShaderDropsTheRegistrysReferenceAndUnlinksAtZero)
{
    Shader* shared = add("shared", "shared");
    shared->addRef(); // a user
    EXPECT_EQ(ShaderMgr::instance->removeShader("shared"), shared);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(ShaderMgr::instance->shaderCount(), 1); // still linked while the user holds it

    Shader* loose = add("loose", "loose");
    EXPECT_EQ(ShaderMgr::instance->removeShader("loose"), loose);
    EXPECT_EQ(ShaderMgr::instance->shaderCount(), 1);
    EXPECT_TRUE(ShaderMgr::instance->findShader("loose").isNull());
    EXPECT_TRUE(deleted.empty()); // the caller owns it now
    delete loose;
    EXPECT_EQ(deleted, std::vector<std::string>{"loose"});
}

namespace {
// The first listed shader of this name, found by walking the list.
Shader* firstByWalk(const std::string& name)
{
    for (ListNode* node = ShaderMgr::instance->shaders.first; node; node = node->next) {
        Shader* shader = static_cast<Shader*>(node->value);
        if (shader->getName() == name)
            return shader;
    }
    return nullptr;
}
}

TEST_F(ShaderMgrTest, AShaderRenamedWhileListedIsFoundAndRemovedByItsNewName)
{
    Shader* glass = add("glass", "glass");
    Shader* stone = add("stone", "stone");
    Shader* later = add("glass", "later glass");
    glass->setName("stone"); // listed before the other "stone"
    EXPECT_EQ(ShaderMgr::instance->findShader("glass").get(), later);
    EXPECT_EQ(ShaderMgr::instance->findShader("stone").get(), glass);
    later->setName("clay");
    EXPECT_TRUE(ShaderMgr::instance->findShader("glass").isNull());

    EXPECT_EQ(ShaderMgr::instance->removeShader("stone"), glass);
    EXPECT_EQ(ShaderMgr::instance->findShader("stone").get(), stone);
    delete glass;
    {
        Ref clay(later);
        EXPECT_TRUE(ShaderMgr::instance->releaseShader(clay));
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"glass", "later glass"}));
    EXPECT_EQ(ShaderMgr::instance->shaderCount(), 1);
    // Once out of the registry a shader is renamed freely.
    Shader loose;
    loose.setName("stone");
    EXPECT_EQ(ShaderMgr::instance->findShader("stone").get(), stone);
}

TEST_F(ShaderMgrTest, LookupsMatchAWalkOverTheListAsShadersComeAndGo)
{
    // Names that differ only in case, spacing or a trailing byte, the empty
    // name, and namesakes registered more than once.
    const std::vector<std::string> names = { "glass", "Glass", "GLASS", "glass ", " glass", "", "glass\n",
        "a", "b", "a", "glass", "", std::string("x\0y", 3), "x" };
    auto expectSameAsWalk = [&](const char* step) {
        for (const std::string& name : names) {
            // The handle is dropped plainly: given back, it would delete the shader.
            EXPECT_EQ(ShaderMgr::instance->findShader(name).get(), firstByWalk(name)) << step << ": \"" << name << "\"";
        }
        EXPECT_EQ(ShaderMgr::instance->findShader("missing").get(), nullptr) << step;
    };
    std::vector<Shader*> added;
    for (const std::string& name : names)
        added.push_back(add(name, name));
    expectSameAsWalk("all added");

    // The first "glass" and the first "a" go: their later namesakes answer.
    Ref firstGlass(added[0]);
    ShaderMgr::instance->releaseShader(firstGlass);
    EXPECT_EQ(ShaderMgr::instance->removeShader("a"), added[7]);
    delete added[7];
    expectSameAsWalk("first namesakes gone");
    EXPECT_EQ(ShaderMgr::instance->findShader("glass").get(), added[10]);

    // A later namesake given back leaves the first one found.
    Ref laterEmpty(added[11]);
    ShaderMgr::instance->releaseShader(laterEmpty);
    expectSameAsWalk("a later namesake gone");
    EXPECT_EQ(ShaderMgr::instance->findShader("").get(), added[5]);

    // A shader still in use stays listed and found after removeShader.
    Shader* b = added[8];
    b->addRef();
    EXPECT_EQ(ShaderMgr::instance->removeShader("b"), b);
    expectSameAsWalk("removed while in use");
    EXPECT_EQ(ShaderMgr::instance->findShader("b").get(), b);

    // New ones after the removals.
    add("glass", "new glass");
    add("a", "new a");
    expectSameAsWalk("added after removals");

    ShaderMgr::instance->clear();
    expectSameAsWalk("cleared");
    add("glass", "after clear");
    expectSameAsWalk("added after clear");
}

TEST_F(ShaderMgrTest, NamesakesLeavingInAnyOrderKeepLookupsAsAWalk)
{
    // Many shaders of few names leave one by one in a shuffled order, given
    // back (the very shader goes) or removed by name (the first one goes).
    const std::vector<std::string> names = {"a", "b", "a", "a", "c", "b", "a"};
    struct Listed {
        Shader* shader;
        std::string tag;
    };
    std::vector<Listed> listed;
    for (int i = 0; i < 70; ++i) {
        const std::string& name = names[size_t(i) % names.size()];
        const std::string tag = name + std::to_string(i);
        listed.push_back({add(name, tag), tag});
    }
    std::mt19937 random(46);
    while (!listed.empty()) {
        Shader* leaving = listed[random() % listed.size()].shader;
        if (random() % 3 == 0) {
            leaving = firstByWalk(leaving->getName());
            EXPECT_EQ(ShaderMgr::instance->removeShader(leaving->getName()), leaving);
            delete leaving;
        } else {
            Ref handle(leaving);
            EXPECT_TRUE(ShaderMgr::instance->releaseShader(handle));
        }
        auto gone = std::find_if(listed.begin(), listed.end(), [&](const Listed& l) { return l.shader == leaving; });
        ASSERT_FALSE(deleted.empty());
        EXPECT_EQ(deleted.back(), gone->tag);
        listed.erase(gone);

        EXPECT_EQ(ShaderMgr::instance->shaderCount(), int(listed.size()));
        for (const char* name : {"a", "b", "c"})
            EXPECT_EQ(ShaderMgr::instance->findShader(name).get(), firstByWalk(name)) << name;
        // The ones left keep their order.
        ListNode* node = ShaderMgr::instance->shaders.first;
        for (const Listed& l : listed) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->value, l.shader);
            node = node->next;
        }
    }
    EXPECT_EQ(deleted.size(), size_t(70));
    // A name comes back after its last shader went.
    Shader* again = add("a", "again");
    EXPECT_EQ(ShaderMgr::instance->findShader("a").get(), again);
}

TEST(Shader, DeletesItsStatesInListOrder)
{
    std::vector<std::string> deleted;
    auto* shader = new Shader;
    EXPECT_TRUE(shader->lighting);
    EXPECT_FALSE(shader->blended);
    EXPECT_EQ(shader->refCount, 0);
    shader->addState(new TracedState(deleted, "1"));
    shader->addState(nullptr);
    shader->addState(new TracedState(deleted, "2"));
    EXPECT_EQ(shader->states.count, 2);
    delete shader;
    EXPECT_EQ(deleted, (std::vector<std::string>{"1", "2"}));
}
