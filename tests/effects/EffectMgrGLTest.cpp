/*
 * Runs EffectMgr against a real OpenGL context and 8x8 pbuffer render targets. The suite makes the
 * shared test context current and loads extensions once. Each test gets a new EffectMgr, with
 * EffectMgr::instance saved before it and restored after it. The fixture destroys every target it
 * made.
 */
#include "app/Extensions.h"
#include "effects/EffectMgr.h"
#include "render/CameraMgr.h"
#include "render/PBufferImage.h"
#include "render/RenderTarget.h"
#include "render/RenderTargetMgr.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class EffectMgrGLTest : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
    }
    void SetUp() override
    {
        GLTest::SetUp();
        saved = EffectMgr::instance;
        mgr = std::make_unique<EffectMgr>();
    }
    void TearDown() override
    {
        // The manager goes first, before its saved instance is restored and before the targets it
        // points at are destroyed.
        mgr.reset();
        EffectMgr::instance = saved;
        for (PBufferImage* target : made)
            destroyRenderTarget(target);
        GLTest::TearDown();
    }

    // ASSERT_* cannot be used in a function that returns a value, so a failed pbuffer is only
    // reported here and returned as null for the caller's check.
    PBufferImage* makeTarget(const char* name, const char* alias)
    {
        PBufferImage* target = static_cast<PBufferImage*>(createPBuffer(8, 8));
        EXPECT_NE(target, nullptr);
        if (target) {
            target->setName(name);
            target->setAlias(alias);
            made.push_back(target);
        }
        return target;
    }

    EffectMgr* saved = nullptr;
    std::unique_ptr<EffectMgr> mgr;
    std::vector<PBufferImage*> made;
};

TEST_F(EffectMgrGLTest, RenderTargetsByNameOrAliasInListOrder)
{
    PBufferImage* first = makeTarget("blur", "glow");
    PBufferImage* second = makeTarget("glow", "other");
    ASSERT_TRUE(first && second);
    // A null target is ignored, so the count is 2.
    mgr->addRenderTarget(nullptr);
    mgr->addRenderTarget(first);
    mgr->addRenderTarget(second);
    EXPECT_EQ(mgr->getRenderTargets().count, 2);

    // Name and alias are both tried on each target before the next one.
    EXPECT_EQ(mgr->findRenderTarget("glow"), first);
    EXPECT_EQ(mgr->findRenderTarget("other"), second);
    EXPECT_EQ(mgr->findRenderTarget("blu"), nullptr);

    // clear forgets the targets and leaves them alone.
    mgr->clear();
    EXPECT_EQ(mgr->getRenderTargets().count, 0);
    EXPECT_TRUE(first->isCreated());
}

TEST_F(EffectMgrGLTest, CopyRenderTargetsTakesTheRegistryOrder)
{
    PBufferImage* a = makeTarget("a", "");
    PBufferImage* b = makeTarget("b", "");
    ASSERT_TRUE(a && b);
    // A registry of our own for the test; the program's comes back after.
    RenderTargetMgr* program = RenderTargetMgr::instance;
    {
        RenderTargetMgr registry;
        registry.add(b);
        registry.add(a);
        mgr->copyRenderTargets();
        // The registry's list is emptied before the scope ends; the fixture still destroys the
        // targets itself in TearDown.
        registry.targets.freeNodes();
    }
    RenderTargetMgr::instance = program;
    ASSERT_EQ(mgr->getRenderTargets().count, 2);
    EXPECT_EQ(mgr->getRenderTargets().first->value, static_cast<void*>(b));
    EXPECT_EQ(mgr->getRenderTargets().last->value, static_cast<void*>(a));
}

TEST_F(EffectMgrGLTest, SetViewportReachesCameraMgrAndOpenGL)
{
    mgr->setViewport(10, 20, 100, 50);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[1], 20);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 50);
    EXPECT_EQ(CameraMgr::instance->width, 100);
    EXPECT_EQ(CameraMgr::instance->height, 50);
}

} // namespace
