/*
 * Loads the sample show's shader script through ShaderLoader with a live GL context, once from the
 * show folder on disk and once from the archive alone, then checks the images and shaders it
 * defines. A further test draws with the overlay font and counts the lit pixels. Each test changes
 * the working folder and fills the image, shader, effect and render-target managers, which are
 * process-wide. TearDown restores the folder and clears them so the next test starts empty.
 */
#include "ShowFolders.h"

#include "app/Extensions.h"
#include "core/ArchivePassword.h"
#include "core/DataArchive.h"
#include "effects/EffectMgr.h"
#include "render/Font.h"
#include "render/Image.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/PixelFormat.h"
#include "render/RenderTargetMgr.h"
#include "render/Shader.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Counted by countProgress and reset in SetUp; expectShowDefinitions requires the load to have
// reported progress at least once.
int progressCalls = 0;
void countProgress()
{
    ++progressCalls;
}

// The show's shader script read as the demo reads it: from the working
// folder of the show, through the disk or through the archive.
class ShowScriptTest : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        // The shared context is made current before initExtensions runs, once for the whole suite.
        GLTestContext::get().makeCurrent();
        initExtensions();
    }

    void SetUp() override
    {
        GLTest::SetUp();
        cwd = std::filesystem::current_path();
        progressCalls = 0;
        ImageMgr::instance->registerReaders();
        // Search folders written with backslashes, the way the show's scripts write paths.
        ImageMgr::instance->addSearchPath("data\\art\\");
        ImageMgr::instance->addSearchPath("data\\fnt\\");
    }

    void TearDown() override
    {
        // The working folder is restored first, since every test changes it.
        std::filesystem::current_path(cwd);
        // Drops the archive pointer before the test's DataArchive, which lives on the test's
        // stack, goes away.
        ImageMgr::instance->setArchive(nullptr);
        EffectMgr::instance->clear();
        ShaderMgr::instance->clear();
        RenderTargetMgr::instance->clear();
        ImageMgr::instance->clear();
        GLTest::TearDown();
    }

    static void expectShowDefinitions()
    {
        EXPECT_GT(progressCalls, 0);
        struct Picture {
            const char* alias;
            const char* name;
            int format;
            int side;
        } const pictures[] = {
            {"7zo_viruzev-font", "font.png", PF_RGBA, 512},
            {"plasma", "plasma.tga", PF_RGB, 256},
            {"flare", "flare.png", PF_RGBA, 64},
            {"tiles", "tiles.tga", PF_RGBA, 64},
            {"brush", "brush.png", PF_RGBA, 64},
            {"dissolve", "dissolve.png", PF_RGBA, 256},
            {"textfade", "textfade.png", PF_RGBA, 256},
        };
        for (const Picture& p : pictures) {
            SCOPED_TRACE(p.alias);
            Ref found = ImageMgr::instance->findImage(p.alias);
            // dynamic_cast gives null for an image that is not 2D, so the assert catches that case
            // as well as a missing alias.
            Image2D* image = dynamic_cast<Image2D*>(found.as<Image>());
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getName(), p.name);
            EXPECT_EQ(image->getFormat(), p.format);
            EXPECT_EQ(image->getWidth(), p.side);
            EXPECT_EQ(image->getHeight(), p.side);
        }
        // Each of these four shaders must exist and have lighting off.
        for (const char* name : {"plasma", "flare.additive", "tiles.cutout", "GlowingShader"}) {
            Ref shader = ShaderMgr::instance->findShader(name);
            ASSERT_TRUE(shader) << name;
            EXPECT_FALSE(shader.as<Shader>()->getLighting()) << name;
        }
        // flare.additive is the only one checked for blending.
        EXPECT_TRUE(ShaderMgr::instance->findShader("flare.additive").as<Shader>()->isBlended());
    }

    std::filesystem::path cwd;
};

} // namespace

TEST_F(ShowScriptTest, LoadsFromTheShowFolder)
{
    std::filesystem::current_path(showFolder());
    ShaderLoader loader;
    // A backslash path relative to the show folder, which was made current just above.
    EXPECT_TRUE(loader.load("data\\shader\\demo.shader", countProgress));
    expectShowDefinitions();
}

TEST_F(ShowScriptTest, LoadsFromTheArchiveAlone)
{
    // Nothing but the archive and the setup file in this folder.
    std::filesystem::current_path(archiveShowFolder());
    DataArchive archive;
    ASSERT_TRUE(archive.open("demo.zip", archivePassword()));
    // The image manager also reads from the archive, because no pictures lie on disk in this
    // folder.
    ImageMgr::instance->setArchive(&archive);
    ShaderLoader loader;
    EXPECT_TRUE(loader.loadFromArchive("data\\shader\\demo.shader", &archive, countProgress));
    expectShowDefinitions();
}

TEST_F(ShowScriptTest, OverlayFontDrawsGlyphsAndEmptyBlanks)
{
    std::filesystem::current_path(showFolder());
    ShaderLoader loader;
    // Loaded with no progress callback and its result not checked; the assertions below are about
    // drawing.
    loader.load("data\\shader\\demo.shader", nullptr);
    ASSERT_TRUE(Font::instance->load());
    glColor4f(1, 1, 1, 1);
    Font::instance->begin();
    Font::instance->drawString(0, 0, "MMMM");
    Font::instance->drawString(0, 200, "    "); // the blank samples the left edge of cell 0
    Font::instance->end();
    Font::instance->release();

    // The overlay's 640 by 480 space over the 256 by 256 window.
    auto lit = [this](int x, int y, int w, int h) {
        int count = 0;
        for (const RGBA& p : readPixels(x, y, w, h))
            count += p.r > 64 ? 1 : 0;
        return count;
    };
    // "MMMM" drawn at the origin must light more than 20 pixels in the bottom left corner.
    EXPECT_GT(lit(0, 0, 26, 9), 20);
    // The blanks must leave their rows dark, which holds only if the left edge of cell 0 in the
    // font picture is clear.
    EXPECT_EQ(lit(0, 105, 30, 14), 0);
}
