/*
 * Holds the shared helpers the fuzz targets call around their loaders. Standard error stands in
 * for message boxes from static start-up onward. readPicture feeds one input to an image reader
 * twice, once as a 2-D and once as a 1-D picture. prepareImages writes small TGA, PNG and JPEG
 * files once per process. clearRegistries empties the managers the script loaders fill, and
 * sourceFile and writeFile move bytes between files and strings.
 */
#include "FuzzTarget.h"

#include "ImageFixtures.h"
#include "support/GLTestContext.h"

#include "effects/EffectMgr.h"
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/ImageReader.h"
#include "render/PixelFormat.h"
#include "render/RenderTargetMgr.h"
#include "render/ShaderMgr.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {
// Message boxes go to standard error instead of waiting for a click.
struct Headless {
    // The last argument 0 keeps a value of DEMO_HEADLESS already set in the environment. The
    // global object sets it before main runs.
    Headless() { setenv("DEMO_HEADLESS", "1", 0); }
} headless;
}

namespace fuzz {

void readPicture(ImageReader& reader, const uint8_t* data, size_t size)
{
    // The input's size picks the pixel format, so the fuzzer reaches each one. For example, a size
    // of 13 gives 13 % 6 = 1, PF_RGBA.
    static const int formats[] = {PF_RGB, PF_RGBA, PF_LUMINANCE, PF_ALPHA, PF_BGRA, PF_LUMINANCE_ALPHA};
    // The unnamed unique_ptr deletes the picture at the end of the statement.
    std::unique_ptr<Image2D>(reader.load2D(data, size, formats[size % 6]));
    std::unique_ptr<Image1D>(reader.load1D(data, size, PF_RGBA));
}

bool makeGLCurrent()
{
    GLTestContext& context = GLTestContext::get();
    if (!context.ok)
        return false;
    context.makeCurrent();
    return true;
}

void prepareImages()
{
    // The static flag means the readers are registered and the files written only once per
    // process.
    static bool done = false;
    if (done)
        return;
    done = true;
    ImageMgr::instance->registerReaders();
    fixtures::PngSpec png;
    png.width = 2;
    png.height = 2;
    png.colourType = 6; // RGBA
    png.rows = fixtures::pattern(4, 2);
    std::string tga = fixtures::str(fixtures::tgaRgb(4, 4, fixtures::pattern(4, 4)));
    // One 4 by 4 TGA is written under each of the three names.
    for (const char* name : {"a.tga", "plasma.tga", "tiles.tga"})
        writeFile(name, tga);
    for (const char* name : {"b.png", "font.png", "flare.png"})
        writeFile(name, fixtures::str(fixtures::png(png)));
    writeFile("c.jpg", fixtures::str(fixtures::jpeg(8, 8, fixtures::pattern(8, 8))));
    for (const char* face : {"pos_x", "neg_x", "pos_y", "neg_y", "pos_z", "neg_z"})
        writeFile(std::string("cube_") + face + ".tga", tga);
}

void clearRegistries()
{
    EffectMgr::instance->clear();
    ShaderMgr::instance->clear();
    RenderTargetMgr::instance->clear();
    ImageMgr::instance->clear();
}

std::string sourceFile(const std::string& path)
{
    // DEMO_SOURCE_DIR is a build-time macro naming the source tree. A missing file gives an empty
    // string.
    std::ifstream in(std::string(DEMO_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string writeFile(const std::string& name, const std::string& bytes)
{
    // trunc replaces any earlier content of the file.
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    return name;
}

} // namespace fuzz
