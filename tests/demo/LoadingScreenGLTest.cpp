/*
 * Draws the loading screen in a real GL context. A JPEG written into a temporary folder that the
 * image registry searches serves as the picture. progress must advance one tick per call up to
 * SLOTS and leave the enable flags, depth writes and matrix stacks as it found them. Without the
 * picture, setup leaves no screen and progress does nothing.
 */
#include "demo/LoadingScreen.h"

#include "render/ImageMgr.h"

#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

// The loading picture in a folder of its own, found through the registry.
class LoadingScreenGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ImageMgr& images = *ImageMgr::instance;
        // The registry instance is shared across tests, so readers are registered only when none
        // are registered yet.
        if (!images.readers.first)
            images.registerReaders();
        images.addSearchPath(dir.path() + "/");
    }
    void TearDown() override
    {
        // The screen's picture comes from the registry, so the screen is released before the
        // registry is cleared.
        screen.release();
        ImageMgr::instance->clear();
        GLTest::TearDown();
    }

    // A grey 640 by 480 JPEG written with the library's own encoder.
    void writePicture()
    {
        // One row of 640 RGB pixels, every channel 200, written again for each of the 480
        // scanlines.
        std::vector<unsigned char> row(640 * 3, 200);
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // jpeg_mem_dest allocates the output buffer and reports its size; the buffer is freed with
        // std::free after the compressor is destroyed.
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = 640;
        info.image_height = 480;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW line = row.data();
            jpeg_write_scanlines(&info, &line, 1);
        }
        jpeg_finish_compress(&info);
        // Saved under LoadingScreen::PICTURE in the searched folder, so setup finds it by that
        // name.
        dir.write(LoadingScreen::PICTURE, std::string(reinterpret_cast<char*>(buffer), size));
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }

    TempDir dir;
    LoadingScreen screen;
};

// The current depth of one matrix stack, compared before and after progress to show each push is
// popped.
GLint stackDepth(GLenum which)
{
    GLint depth = 0;
    glGetIntegerv(which, &depth);
    return depth;
}

} // namespace

TEST_F(LoadingScreenGLTest, ProgressLeavesTheDefaultStateAndStopsAfterTheLastSlot)
{
    writePicture();
    screen.setup(true);
    ASSERT_TRUE(screen.hasPicture());

    GLint projection = stackDepth(GL_PROJECTION_STACK_DEPTH);
    GLint modelview = stackDepth(GL_MODELVIEW_STACK_DEPTH);
    // Lighting is turned off first, so the check afterwards shows that progress does not switch it
    // on.
    glDisable(GL_LIGHTING);
    screen.progress();
    EXPECT_EQ(screen.ticks(), 1);
    // Lighting stays off as the default state has it; depth writes come back.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_EQ(stackDepth(GL_PROJECTION_STACK_DEPTH), projection);
    EXPECT_EQ(stackDepth(GL_MODELVIEW_STACK_DEPTH), modelview);

    // SLOTS + 5 further calls; ticks staying at SLOTS shows that calls past the last slot add
    // nothing.
    for (int i = 0; i < LoadingScreen::SLOTS + 5; ++i)
        screen.progress();
    EXPECT_EQ(screen.ticks(), LoadingScreen::SLOTS);
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(LoadingScreenGLTest, WithoutThePictureThereIsNoLoadingScreen)
{
    screen.setup(true);
    EXPECT_FALSE(screen.hasPicture());
    screen.progress();
    EXPECT_EQ(screen.ticks(), 0);
}
