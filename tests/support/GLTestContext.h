#pragma once

#include "platform/GLContext.h"
#include "platform/Window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// One hidden window with a real OpenGL context, made on first use and kept
// for the whole test binary. Every GL test draws into its back buffer.
class GLTestContext {
public:
    static constexpr int WIDTH = 256;
    static constexpr int HEIGHT = 256;

    static GLTestContext& get();

    platform::Window* window = nullptr;
    platform::DeviceContext* dc = nullptr;
    platform::RenderContext* rc = nullptr;
    bool ok = false;

    void makeCurrent();

private:
    GLTestContext();
};

struct RGBA {
    uint8_t r, g, b, a;
};

// Base fixture of GL tests: the context current, the viewport the whole
// window, identity matrices, the back buffer cleared to black.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pixel (x, y) of the back buffer, y counted from the bottom.
    RGBA readPixel(int x, int y);
    std::vector<RGBA> readPixels(int x, int y, int width, int height);
    // Expects the pixel within tolerance of each channel.
    void expectPixel(int x, int y, RGBA expected, int tolerance = 2);
    // The pending GL errors, cleared.
    std::vector<GLenum> takeGLErrors();
    // Draws a quad over the whole viewport in the current state.
    void drawFullQuad();
};
