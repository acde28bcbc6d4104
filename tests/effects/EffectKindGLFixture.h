#pragma once

// The fixture of the effect kinds' GL tests: a fresh effect manager over the
// test window, blocks read by a kind's loader, frames at show times, render
// targets made on request.
#include "app/Extensions.h"
#include "effects/ChangeDrawBuffer.h"
#include "effects/EffectLoader.h"
#include "effects/EffectMgr.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/ImageState.h"
#include "render/PBufferImage.h"
#include "render/PixelFormat.h"
#include "render/RenderTarget.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Linear from 0 at 0 s to 1 at 10 s, and a constant.
inline const std::string ramp = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 1 10 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
inline std::string constant(float value)
{
    return "{ Envelope\n1\nKey " + std::to_string(value) + " 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
}

inline const RGBA RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, WHITE{255, 255, 255, 255},
    BLACK{0, 0, 0, 255}; // the window keeps no alpha

inline const int W = GLTestContext::WIDTH;
inline const int H = GLTestContext::HEIGHT;

class EffectKindGLTest : public GLTest {
public:
    using GLTest::expectPixel;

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
        mgr->setScreenSize(W, H);
        ChangeDrawBuffer::currentTarget = nullptr;
    }
    void TearDown() override
    {
        mgr.reset();
        EffectMgr::instance = saved;
        for (Image* target : targets)
            destroyRenderTarget(target);
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }

    // Reads one block (the lines after its head) and hands it to the manager.
    Effect* add(EffectLoader&& loader, const std::string& block)
    {
        Effect* effect = loader.create();
        std::istringstream in(block);
        EXPECT_TRUE(loader.parseBlock(in, effect));
        effect->init();
        mgr->addEffect(effect);
        return effect;
    }
    // One frame of the show at the time.
    void frame(float time)
    {
        mgr->update(time);
        mgr->render();
    }
    void clearTo(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    PBufferImage* makeTarget(const char* name, int width, int height)
    {
        Image* image = createPBuffer(width, height);
        if (!image)
            return nullptr;
        targets.push_back(image);
        image->setName(name);
        PBufferImage* target = static_cast<PBufferImage*>(image);
        mgr->addRenderTarget(target);
        return target;
    }

    EffectMgr* saved = nullptr;
    std::unique_ptr<EffectMgr> mgr;
    std::vector<Image*> targets;
};

// The registry holds "four": a 2 by 2 picture, red and green over blue and white.
class ImageEffectGLTest : public EffectKindGLTest {
protected:
    void SetUp() override
    {
        EffectKindGLTest::SetUp();
        // Row 0 red, green; row 1 blue, white.
        addPicture("four.tga", "four", 2, 2,
            new uint8_t[16]{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    }
    // Registers an RGBA picture, sampled nearest; it owns the pixels.
    void addPicture(const char* name, const char* alias, int width, int height, uint8_t* pixels)
    {
        Image2D* picture = new Image2D;
        picture->setName(name);
        picture->setAlias(alias);
        picture->setData(width, height, PF_RGBA, pixels);
        ImageState state;
        state.setMinFilter(GL_NEAREST);
        state.setMagFilter(GL_NEAREST);
        picture->setState(state);
        ASSERT_TRUE(ImageMgr::instance->addImage(picture));
    }
    void TearDown() override
    {
        mgr->clear();
        ImageMgr::instance->clear();
        EffectKindGLTest::TearDown();
    }
    // The overlay point (x, y) in window pixels.
    void expectAt(float x, float y, RGBA colour)
    {
        expectPixel(int(x * W / 640.0f), int(y * H / 480.0f), colour, 3);
    }
};
