/*
 * Tests the shader script loader against real files, gzip and bzip2 copies and encrypted zip
 * archives, with a current GL context. The fixture writes the TGA images into a temporary folder,
 * registers the image readers and that folder as a search path, and sends the log to a file that
 * logText reads back. A test loads or parses a script, then checks what landed in the image,
 * shader, effect and render target registries, the message of any thrown std::runtime_error, and
 * the log lines. Because clearing the registries also drops the readers and the search path, every
 * clearRegistries() between cases is followed by prepareImages().
 */
#include "app/Extensions.h"
#include "core/DataArchive.h"
#include "core/IncludeBudget.h"
#include "core/List.h"
#include "core/Logger.h"
#include "effects/EffectMgr.h"
#include "render/CubeMapImage.h"
#include "render/DepthMap.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/PBufferImage.h"
#include "render/RenderTargetMgr.h"
#include "render/Shader.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "support/GLTestContext.h"
#include "scripts/ShaderScriptText.h"
#include "zip/AliasedZip.h"
#include "zip/Gzip.h"
#include "scripts/IncludeFanOut.h"
#include "support/TempDir.h"
#include "zip/ZipWriter.h"

#include <bzlib.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The log line of an include that the budget refused.
const std::regex includeRefused(R"(Shader script include "[^"]+" at [^ ]+ line [0-9]+ refused: (the load would read|the including script would read this script again for) [0-9]+ bytes)");

// The password that writeEncryptedZip writes every archive with and that every DataArchive::open
// in these tests must be given.
const char* const PASSWORD = "kamor315";

// A 2 by 2 uncompressed 24-bit TGA of one colour.
std::string solidTga(uint8_t r, uint8_t g, uint8_t b)
{
    // Only the header bytes that matter are set: image type 2 at offset 2, width and height as
    // little-endian 16-bit values at offsets 12 and 14, and 24 bits per pixel at offset 16.
    std::string bytes(18, '\0');
    bytes[2] = 2;  // true colour
    bytes[12] = 2; // width
    bytes[14] = 2; // height
    bytes[16] = 24;
    // Four pixels make the 2 by 2 image. TGA stores 24-bit pixels in blue, green, red order.
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>(b);
        bytes += static_cast<char>(g);
        bytes += static_cast<char>(r);
    }
    // The result is 18 header bytes plus 4 × 3 pixel bytes, 30 in all.
    return bytes;
}

std::string gzipBytes(const std::string& text)
{
    std::string out = gzipCompress(text);
    // An empty result fails the test here rather than later, where it would show up as a script
    // that cannot be read.
    EXPECT_FALSE(out.empty());
    return out;
}

std::string bzip2Bytes(const std::string& text)
{
    // The buffer is the input plus one percent plus 600 bytes, the bound bzlib gives for its
    // output. For example, 1,000 bytes of text get 1,000 + 10 + 600 = 1,610 bytes.
    std::string out(text.size() + text.size() / 100 + 600, '\0');
    // On the way in this is the buffer's capacity, and the call replaces it with the number of
    // bytes written, which the resize below trims to.
    unsigned size = static_cast<unsigned>(out.size());
    // Block size 9, no verbosity and the default work factor.
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(&out[0], &size, const_cast<char*>(text.data()),
                                       static_cast<unsigned>(text.size()), 9, 0, 0),
              BZ_OK);
    out.resize(size);
    return out;
}

// Entries are stored rather than deflated and encrypted with PASSWORD. A failing ASSERT here
// returns only from this helper, so the calling test goes on.
void writeEncryptedZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipwriter::ZipWriter zip(path);
    ASSERT_TRUE(zip.isOpen());
    zipwriter::EntryOptions options;
    options.encrypted = true;
    options.deflated = false;
    for (const auto& entry : entries)
        ASSERT_TRUE(zip.add(entry.first, entry.second, options, PASSWORD, "0123456789a"));
    ASSERT_TRUE(zip.close());
}

// countProgress bumps this once per call. SetUp and each source in EveryBlockKindFromEverySource
// reset it, so the count can be compared with BLOCKS.
int progressCalls = 0;
void countProgress()
{
    ++progressCalls;
}

// Eight top-level blocks here and two in the included script.
const char* const mainScript =
    "; every block kind of the shader script\n"
    "Image {\n"
    "\tInfo a picture from a file\n"
    "\tType 2D ; trailing comment\n"
    "\tFormat RGB\n"
    "\tName \"red.tga\"\n"
    "\tAlias \"red\"\n"
    "\tState {\n"
    "\t\tApply {\n"
    "\t\t\tMode ADD\n"
    "\t\t}\n"
    "\t}\n"
    "}\n"
    "Image {\n"
    "\tType CUBEMAP\n"
    "\tFormat RGB\n"
    "\tName \"sky.tga\"\n"
    "\tAlias \"sky\"\n"
    "}\n"
    "DepthMap {\n"
    "\tSize 64 32\n"
    "\tName \"shadow\"\n"
    "\tAlias \"shadowmap\"\n"
    "}\n"
    "PBuffer {\n"
    "\tSize 64 64\n"
    "\tName \"target\"\n"
    "\tAlias \"glowtarget\"\n"
    "}\n"
    "Program {\n"
    "\tType FRAGMENT\n"
    "\tName \"green\"\n"
    "\t!!ARBfp1.0 ; header comment\n"
    "MOV result.color, {0.0, 1.0, 0.0, 1.0}; # the ; stays\n"
    "END\n"
    "}\n"
    "Shader {\n"
    "\tName \"RedTexture\"\n"
    "\tLighting no\n"
    "\tTexture {\n"
    "\t\tImage \"red\"\n"
    "\t}\n"
    "\tCull {\n"
    "\t\tEnable no\n"
    "\t}\n"
    "}\n"
    "Shader {\n"
    "\tName \"Blended\"\n"
    "\tBlend {\n"
    "\t\tEnable yes\n"
    "\t\tSrc SRC_ALPHA\n"
    "\t\tDst ONE\n"
    "\t}\n"
    "\tAlpha {\n"
    "\t\tEnable yes\n"
    "\t\tFunction GREATER\n"
    "\t\tReference 0.5\n"
    "\t}\n"
    "\tMaterial {\n"
    "\t\tEnable yes\n"
    "\t\tDiffuse 1 0.5 0.25 1\n"
    "\t}\n"
    "\tZBuffer {\n"
    "\t\tEnable no\n"
    "\t}\n"
    "}\n"
    "Include \"more.shader\"\n";

// Read through the Include line, which is the main script's last line and comes after the Program
// block that defines "green".
const char* const includedScript =
    "Shader {\n"
    "\tName \"GreenProgram\"\n"
    "\tFragment {\n"
    "\t\tEnable yes\n"
    "\t\tName \"green\"\n"
    "\t}\n"
    "}\n"
    "Shader {\n"
    "\tName \"Wire\"\n"
    "\tPolygon {\n"
    "\t}\n"
    "\tStencil {\n"
    "\t\tEnable no\n"
    "\t}\n"
    "}\n";

const int BLOCKS = 9; // 7 blocks here (the include is none) and 2 included

// Listed in the order of the cube map's face indices: expectEverythingLoaded compares getFace(i)
// with entry i, so reordering the list breaks that check.
const char* const cubeFaces[] = {"sky_pos_x.tga", "sky_neg_x.tga", "sky_pos_y.tga",
                                 "sky_neg_y.tga", "sky_pos_z.tga", "sky_neg_z.tga"};

class ShaderLoaderTest : public GLTest {
protected:
    // Runs once for the suite, so every test runs with a current context and initialised
    // extensions.
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
    }

    void SetUp() override
    {
        // The base class's SetUp runs first. The images are written before prepareImages registers
        // the folder they live in.
        GLTest::SetUp();
        progressCalls = 0;
        dir.write("red.tga", solidTga(255, 0, 0));
        for (const char* face : cubeFaces)
            dir.write(face, solidTga(0, 0, 255));
        prepareImages();
        // Each test logs to its own temporary folder, so the lines logText finds come only from
        // that test.
        log = dir.file("application.log");
        Logger::instance->open(log);
    }

    void TearDown() override
    {
        // The registries are process-wide, so clearing them here keeps one test's images and
        // shaders out of the next.
        clearRegistries();
        Logger::instance->close();
        GLTest::TearDown();
    }

    // The registry's readers and this test's folder (clear drops both).
    void prepareImages()
    {
        ImageMgr::instance->registerReaders();
        ImageMgr::instance->addSearchPath(dir.path() + "/");
    }

    static void clearRegistries()
    {
        EffectMgr::instance->clear();
        ShaderMgr::instance->clear();
        RenderTargetMgr::instance->clear();
        ImageMgr::instance->clear();
    }

    std::string logText()
    {
        // The logger is closed first so every line is on disk when the file is read, and is then
        // reopened on the same file for later lines.
        Logger::instance->close();
        std::string text = readWholeFile(log);
        Logger::instance->open(log);
        return text;
    }

    static Image* image(const std::string& key)
    {
        // as<Image>() yields null when nothing was found, which the callers compare with nullptr.
        Ref found = ImageMgr::instance->findImage(key);
        return found.as<Image>();
    }

    // What the full script must have produced, from any source.
    void expectEverythingLoaded()
    {
        // The progress callback fires once per block, counting the included script's blocks too.
        EXPECT_EQ(progressCalls, BLOCKS);

        Image* red = image("red");
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(red->getName(), "red.tga");
        EXPECT_EQ(red->getTarget(), static_cast<GLenum>(GL_TEXTURE_2D));
        // This comes from the Apply block's "Mode ADD" in the image's State block.
        EXPECT_EQ(red->getState().envMode, static_cast<GLenum>(GL_ADD));

        CubeMapImage* sky = dynamic_cast<CubeMapImage*>(image("sky"));
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->getName(), "sky.tga");
        // Each face must be an image loaded from its own file, named as in cubeFaces.
        for (int face = 0; face < CubeMapImage::FACES; ++face) {
            ASSERT_TRUE(sky->getFace(face));
            EXPECT_EQ(sky->getFace(face).as<Image>()->getName(), cubeFaces[face]);
        }

        DepthMap* depth = dynamic_cast<DepthMap*>(image("shadowmap"));
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(depth->getName(), "shadow");
        EXPECT_EQ(depth->getWidth(), 64);
        EXPECT_EQ(depth->getHeight(), 32);

        // The render target is known to all three registries.
        PBufferImage* target = dynamic_cast<PBufferImage*>(image("glowtarget"));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getName(), "target");
        EXPECT_EQ(EffectMgr::instance->findRenderTarget("target"), target);
        EXPECT_EQ(EffectMgr::instance->findRenderTarget("glowtarget"), target);
        // A single entry here shows the target was registered once, even though three registries
        // know it.
        ASSERT_EQ(RenderTargetMgr::instance->targets.count, 1);
        EXPECT_EQ(RenderTargetMgr::instance->targets.first->value, static_cast<Image*>(target));

        // The program text keeps the body's comment, drops the header's.
        ASSERT_EQ(ShaderMgr::instance->fragmentPrograms.size(), 1u);
        // The ";" comment on the header line is stripped along with the leading tab, but the ";"
        // inside the body line is kept.
        EXPECT_EQ(ShaderMgr::instance->fragmentPrograms.front().source,
                  "!!ARBfp1.0\nMOV result.color, {0.0, 1.0, 0.0, 1.0}; # the ; stays\nEND\n");

        const char* const shaders[] = {"RedTexture", "Blended", "GreenProgram", "Wire"};
        for (const char* name : shaders)
            EXPECT_TRUE(ShaderMgr::instance->findShader(name)) << name;
        Ref blended = ShaderMgr::instance->findShader("Blended");
        EXPECT_TRUE(blended.as<Shader>()->isBlended());
        // Blend, Alpha, Material and ZBuffer make four states.
        EXPECT_EQ(blended.as<Shader>()->states.count, 4);
        EXPECT_FALSE(ShaderMgr::instance->findShader("RedTexture").as<Shader>()->getLighting());

        // RedTexture takes its colour from the red texture with lighting off. GreenProgram's
        // fragment program writes green whatever the vertex colour is.
        expectShaderDraws("RedTexture", {255, 0, 0, 255});
        expectShaderDraws("GreenProgram", {0, 255, 0, 255});

        // Drawing into the render target and back.
        GLint viewport[4];
        // The window viewport is saved so that endRender can go back to it after drawing at 64 ×
        // 64.
        glGetIntegerv(GL_VIEWPORT, viewport);
        ASSERT_TRUE(target->beginRender(64, 64));
        // The target is cleared to yellow, then the window is cleared to transparent black, so a
        // yellow pixel after the textured draw can only come from the target.
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(target->endRender(viewport[2], viewport[3]));
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(target->bind(GL_TEXTURE0_ARB));
        // With REPLACE, the quad shows the texture's colour unchanged.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        drawFullQuad();
        target->unbind(GL_TEXTURE0_ARB);
        expectPixel(128, 128, {255, 255, 0, 255});
    }

    void expectShaderDraws(const char* name, RGBA colour)
    {
        SCOPED_TRACE(name);
        Ref handle = ShaderMgr::instance->findShader(name);
        Shader* shader = handle.as<Shader>();
        ASSERT_NE(shader, nullptr);
        glClear(GL_COLOR_BUFFER_BIT);
        // Drawing in black means a shader that left the vertex colour through would give black,
        // not the expected colour. White is restored afterwards for the next draw.
        glColor4f(0, 0, 0, 1);
        shader->apply();
        drawFullQuad();
        shader->restore();
        glColor4f(1, 1, 1, 1);
        expectPixel(128, 128, colour);
        // A GL error raised by apply, the draw or restore fails the check even when the pixel is
        // right.
        EXPECT_TRUE(takeGLErrors().empty());
    }

    TempDir dir;
    std::string log;
};

TEST_F(ShaderLoaderTest, EveryBlockKindFromEverySource)
{
    // The same main script is written four ways. The included script sits only at the folder's
    // root, where the Include names it relative to the working folder.
    dir.write("plain/main.shader", mainScript);
    dir.write("more.shader", includedScript);
    dir.write("gz/main.gshader", gzipBytes(mainScript));
    dir.write("bz/main.bshader", bzip2Bytes(mainScript));
    std::string archivePath = dir.file("data.zip");
    // The archive names its entry with forward slashes, while the archive source below asks for it
    // with backslashes, and the load is expected to find it.
    writeEncryptedZip(archivePath, {{"data/shader/demo.shader", mainScript}, {"more.shader", includedScript}});

    // Includes name files relative to the working folder, as in the show.
    struct Source {
        const char* title;
        std::string path;
        bool archive;
    };
    const Source sources[] = {
        {"plain", dir.file("plain/main.shader"), false},
        {"gzip", dir.file("gz/main.gshader"), false},
        {"bzip2", dir.file("bz/main.bshader"), false},
        {"archive", "data\\shader\\demo.shader", true},
    };
    // The working folder is switched for each load and restored before the checks.
    std::string cwd = std::filesystem::current_path();
    for (const Source& source : sources) {
        SCOPED_TRACE(source.title);
        std::filesystem::current_path(dir.path());
        progressCalls = 0;
        ShaderLoader loader;
        bool ok;
        if (source.archive) {
            // The included file on disk is not looked at: the archive has it.
            dir.write("more.shader", "Shader {\n\tName \"FromDisk\"\n}\n");
            DataArchive archive;
            ASSERT_TRUE(archive.open(archivePath, PASSWORD));
            ok = loader.loadFromArchive(source.path, &archive, countProgress);
        } else {
            ok = loader.load(source.path, countProgress);
        }
        std::filesystem::current_path(cwd);
        EXPECT_TRUE(ok);
        expectEverythingLoaded();
        EXPECT_FALSE(ShaderMgr::instance->findShader("FromDisk"));
        // Every source starts from empty registries, so counts such as the single render target
        // hold for each one.
        clearRegistries();
        prepareImages();
    }
}

// Parses a script given as text, as the top-level loop does.
bool parseText(const std::string& text, ProgressCallback progress = nullptr)
{
    // Without a callback the text is parsed straight from the stream. With one it goes to a
    // temporary file and through load(). Exceptions pass through either way.
    ShaderLoader loader;
    std::istringstream in(text);
    if (progress) {
        // load() is the only way to hand the callback in; go through a file.
        TempDir scratch;
        std::string path = scratch.write("script.shader", text);
        return loader.load(path, progress);
    }
    return loader.parse(in);
}

// Pairs a script with the exact text of the std::runtime_error it must throw.
struct ErrorCase {
    const char* script;
    const char* message;
};

// The second case shows a Shader block refuses Lighting when no Name came before it. The cube map
// case names the first face file, built by putting "_pos_x" before the extension. The PBuffer
// cases show that a zero size, a side of 4097, a height of 16384 and a missing Size all leave no
// PBuffer.
const ErrorCase errorCases[] = {
    {"Shader {\nName \"s\"\nColour 1\n}\n", "PARSE ERROR! Unknown Shader Token"},
    {"Shader {\nLighting yes\n}\n", "PARSE ERROR! Unknown Shader Token"},
    {"Shader {\nName \"s\"\nAlpha {\nColour 1\n}\n}\n", "PARSE ERROR! Unknown Alpha Token"},
    {"Program {\nType GEOMETRY\n}\n", "PARSE ERROR! Unknown Program Type"},
    {"Program {\nName \"p\"\n}\n", "PARSE ERROR! Unknown Program Token"},
    {"Program {\nType VERTEX\nColour 1\n}\n", "PARSE ERROR! Unknown VertexProgram TokenColour 1"},
    {"Program {\nType FRAGMENT\nColour 1\n}\n", "PARSE ERROR! Unknown FragmentProgram TokenColour 1"},
    {"Image {\nColour 1\n}\n", "PARSE ERROR! Unknown Image Token"},
    {"Image {\nName \"missing.tga\"\n}\n", "PARSE ERROR! Image not loaded missing.tga"},
    {"Image {\nType CUBEMAP\nName \"night.tga\"\n}\n", "unable to load cubemap image: night_pos_x.tga"},
    {"Image {\nName \"red.tga\"\nState {\nColour 1\n}\n}\n", "PARSE ERROR! Unknown State Token"},
    {"DepthMap {\nSize 8 8\nSize 16 16\n}\n", "PARSE ERROR! A DepthMap can only have one size!"},
    {"DepthMap {\nColour 1\n}\n", "PARSE ERROR! Unknown DepthMap Token"},
    {"PBuffer {\nSize 8 8\nSize 16 16\n}\n", "PARSE ERROR! A PBuffer can only have one size!"},
    {"PBuffer {\nSize 8 8\nColour 1\n}\n", "PARSE ERROR! Unknown PBuffer Token"},
    {"PBuffer {\nSize 0 0\n}\n", "ERROR! PBuffer was not created"},
    // Sides past the bound: one line could otherwise claim gigabytes.
    {"PBuffer {\nSize 4097 8\n}\n", "ERROR! PBuffer was not created"},
    {"PBuffer {\nSize 8 16384\n}\n", "ERROR! PBuffer was not created"},
    {"PBuffer {\nName \"unsized\"\n}\n", "ERROR! PBuffer was not created"},
    {"Include \"nowhere.shader\"\n", "Unable to open scriptfile => nowhere.shader"},
    {"Include \"\"\n", "Unable to open scriptfile => "},
};

TEST_F(ShaderLoaderTest, EachErrorHasItsMessage)
{
    // Each case gets fresh registries, with the readers and search path put back after the clear.
    for (const ErrorCase& c : errorCases) {
        SCOPED_TRACE(c.script);
        try {
            parseText(c.script);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        clearRegistries();
        prepareImages();
    }
    // The empty include is logged before it fails.
    EXPECT_NE(logText().find("ERROR: image script include: Include \"\""), std::string::npos);

    // Scripts that cannot be opened, whatever their kind.
    for (const char* name : {"absent.shader", "absent.gshader", "absent.bshader", "absent"}) {
        ShaderLoader loader;
        try {
            loader.load(dir.file(name), nullptr);
            ADD_FAILURE() << "no exception for " << name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), "Unable to open scriptfile => " + dir.file(name));
        }
    }
}

struct StopCase {
    const char* title;
    const char* script; // the line that stops it is line 3; a shader follows
    const char* stopLine;
};

const StopCase stopCases[] = {
    {"a Type word outside the list", "; top\nImage {\nType 3D\n}\nShader {\nName \"After\"\n}\n", "Type 3D"},
    {"a Format the reader does not take", "; top\nImage {\nFormat BGRA\n}\nShader {\nName \"After\"\n}\n",
     "Format BGRA"},
    {"State before the image is loaded", "; top\nImage {\nState {\n}\n}\nShader {\nName \"After\"\n}\n",
     "State {"},
    {"a Program block at the end of the stream", "; top\n\nProgram {\n", "Program {"},
};

TEST_F(ShaderLoaderTest, BlocksThatGiveUpStopTheScriptAndSayWhere)
{
    for (const StopCase& c : stopCases) {
        SCOPED_TRACE(c.title);
        std::string path = dir.write("stop.shader", c.script);
        ShaderLoader loader;
        EXPECT_FALSE(loader.load(path, nullptr));
        EXPECT_FALSE(ShaderMgr::instance->findShader("After"));
        std::string expected = "Shader script " + path + " stopped at line 3: " + c.stopLine;
        std::string text = logText();
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    }

    // Lines read by the state readers count too, across many buffer refills.
    std::string script = "Shader {\n\tName \"S\"\n\tAlpha {\n\t\tEnable yes\n\t}\n}\n";
    int lines = 6;
    for (int i = 0; i < 3000; ++i, ++lines)
        script += "; filler line " + std::to_string(i) + "\n";
    script += "\n\nImage {\n\tType 3D\n}\n";
    lines += 4;
    std::string path = dir.write("long.shader", script);
    ShaderLoader loader;
    EXPECT_FALSE(loader.load(path, nullptr));
    EXPECT_NE(logText().find("stopped at line " + std::to_string(lines) + ": Type 3D"), std::string::npos);

    // Last words are read without the blanks a comment leaves behind.
    EXPECT_TRUE(parseText("Image {\n\tType 2D   ; the usual\n\tFormat RGBA ;\n\tName \"red.tga\"\n}\n"));
    Image* red = image("red.tga");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getFormat(), 9);
}

// A depth map's sides are bounded as the render targets' are; one outside
// the bound is logged and not registered.
TEST_F(ShaderLoaderTest, DepthMapSidesAreBounded)
{
    // Out-of-range depth maps do not stop the script: parse still returns true. 4096 is accepted,
    // while 4097 wide, 16384 high and -4 are refused.
    ASSERT_TRUE(parseText("DepthMap {\nSize 4096 16\nName \"widest\"\n}\n"
                          "DepthMap {\nSize 4097 16\nName \"wider\"\n}\n"
                          "DepthMap {\nSize 16 16384\nName \"taller\"\n}\n"
                          "DepthMap {\nSize -4 16\nName \"negative\"\n}\n"));
    ASSERT_NE(image("widest"), nullptr);
    EXPECT_EQ(static_cast<Image2D*>(image("widest"))->getWidth(), 4096);
    for (const char* name : {"wider", "taller", "negative"})
        EXPECT_EQ(image(name), nullptr) << name;
    std::string text = logText();
    EXPECT_NE(text.find("DepthMap size 4097 x 16 out of range"), std::string::npos) << text;
    EXPECT_NE(text.find("DepthMap size 16 x 16384 out of range"), std::string::npos) << text;
}

TEST_F(ShaderLoaderTest, IncludeLoopsAreScriptErrors)
{
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // self.shader registers Self and then includes itself. a.shader and b.shader include each
    // other, and b spells the name in capitals.
    dir.write("self.shader", "Shader {\nName \"Self\"\n}\nInclude \"self.shader\"\n");
    dir.write("a.shader", "Include \"b.shader\"\n");
    dir.write("b.shader", "Include \"A.SHADER\"\n"); // the same file, another spelling
    struct LoopCase {
        const char* file;
        const char* message;
    };
    // The loop throws rather than returning false. The message names the spelling that closed the
    // loop, A.SHADER, which shows the file is matched however its name is cased.
    const LoopCase cases[] = {
        {"self.shader", "PARSE ERROR! Shader script includes itself: self.shader"},
        {"a.shader", "PARSE ERROR! Shader script includes itself: A.SHADER"},
    };
    for (const LoopCase& c : cases) {
        ShaderLoader loader;
        try {
            loader.load(c.file, nullptr);
            ADD_FAILURE() << "no exception for " << c.file;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }

    // A chain without a loop but deeper than the limit.
    for (int i = 0; i <= ShaderLoader::MAX_INCLUDE_DEPTH + 1; ++i)
        dir.write("chain" + std::to_string(i) + ".shader", "Include \"chain" + std::to_string(i + 1) + ".shader\"\n");
    ShaderLoader loader;
    try {
        loader.load("chain0.shader", nullptr);
        ADD_FAILURE() << "no exception for the chain";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
    }

    // From the archive the same loop is found by entry name.
    std::string archivePath = dir.file("loop.zip");
    // The entry is stored with forward slashes and includes itself with backslashes, yet it is
    // still found as a loop.
    writeEncryptedZip(archivePath, {{"data/shader/x.shader", "Include \"data\\shader\\x.shader\"\n"}});
    DataArchive archive;
    ASSERT_TRUE(archive.open(archivePath, PASSWORD));
    ShaderLoader fromArchive;
    EXPECT_THROW(fromArchive.loadFromArchive("data/shader/x.shader", &archive, nullptr), std::runtime_error);
    std::filesystem::current_path(cwd);
}

namespace {

// findShader returns one match, so shaders registered again by repeated includes have to be
// counted by walking the list.
int shadersNamed(const std::string& name)
{
    int count = 0;
    for (ListNode* node = ShaderMgr::instance->shaders.first; node; node = node->next)
        count += static_cast<Shader*>(node->value)->getName() == name ? 1 : 0;
    return count;
}

} // namespace

TEST_F(ShaderLoaderTest, IncludesThatFanOutStopAtWhatOneScriptMayReadAgain)
{
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::filesystem::create_directories("sub");
    std::map<std::string, int> leavesOf;
    // For archive cases the disk copies are removed, so only the archive's entries can be read.
    for (const IncludeFanOut& c : IncludeFanOut::cases("", "shader")) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> scripts = c.scripts("Shader {\nName \"Leaf\"\n}\n");
        DataArchive archive;
        if (c.fromArchive) {
            for (const auto& script : scripts)
                std::filesystem::remove(script.first);
            writeEncryptedZip("fan.zip", scripts);
            ASSERT_TRUE(archive.open("fan.zip", PASSWORD));
        } else {
            for (const auto& script : scripts)
                dir.write(script.first, script.second);
        }
        ShaderLoader loader;
        try {
            if (c.fromArchive)
                loader.loadFromArchive("fan0.shader", &archive, nullptr);
            else
                loader.load("fan0.shader", nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // The message must start with this text. The name of the refused script follows it.
            EXPECT_EQ(std::string(e.what()).find("PARSE ERROR! Shader script includes read one script again too often: "),
                      0u)
                << e.what();
        }
        // Read in full, two lines would give 32,768 leaves, three 14 million;
        // what was read before the stop stays.
        int leaves = shadersNamed("Leaf");
        leavesOf[c.what] = leaves;
        EXPECT_GT(leaves, 0);
        // The budget must stop the fan-out well short of a full read: at least one leaf is read,
        // and fewer than ALLOWANCE / PADDING.
        EXPECT_LT(leaves, int(IncludeBudget::ALLOWANCE / IncludeFanOut::PADDING));
        std::string text = logText();
        EXPECT_TRUE(std::regex_search(text, includeRefused)) << text.substr(0, 2000);
        clearRegistries();
        prepareImages();
    }
    // One file is one file however its name is spelled: it holds its bytes once.
    EXPECT_EQ(leavesOf["one file spelled three ways"], leavesOf["three lines"]);
    std::filesystem::current_path(cwd);
}

TEST_F(ShaderLoaderTest, AScriptIncludedAgainIsReadAgain)
{
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // Included three times here and once by each of two others.
    dir.write("common.shader", "Shader {\nName \"Common\"\n}\n");
    // Including the same script again is not a loop. Top reads common, a's common, common, b's
    // COMMON and ./common, five reads in all.
    dir.write("a.shader", "Include \"common.shader\"\n");
    dir.write("b.shader", "Include \"COMMON.shader\"\n");
    dir.write("top.shader", "Include \"common.shader\"\nInclude \"a.shader\"\nInclude \"common.shader\"\n"
                            "Include \"b.shader\"\nInclude \"./common.shader\"\n");
    // A small script included two hundred times.
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "Include \"common.shader\"\n";
    dir.write("many.shader", many);
    struct RepeatCase {
        const char* file;
        int commons;
    };
    const RepeatCase cases[] = {{"top.shader", 5}, {"many.shader", 200}};
    // One loader serves both loads. The registry is not cleared between them, so the second load
    // doubles the count, and it must not be refused by what the first one read.
    ShaderLoader loader;
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.file);
        // The same loader twice: each load has its own count of what it read.
        for (int load = 1; load <= 2; ++load) {
            EXPECT_TRUE(loader.load(c.file, nullptr));
            EXPECT_EQ(shadersNamed("Common"), load * c.commons);
        }
        // The shaders are cleared between cases so each case counts from zero.
        ShaderMgr::instance->clear();
    }
    std::filesystem::current_path(cwd);
}

TEST_F(ShaderLoaderTest, ShowsThatIncludeOneScriptOftenLoad)
{
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    int libraryShaders = 0;
    int smallShaders = 0;
    // shaderBlocks leaves its shader count in libraryShaders and smallShaders, which give the
    // expected totals below.
    std::vector<std::pair<std::string, std::string>> files = {
        {"library.shader", shaderBlocks("Library", 64 * 1024, libraryShaders)},
        {"small.shader", shaderBlocks("Small", 100, smallShaders)},
        {"often.shader", includeLines("small.shader", 1000)},
    };
    // 256 scripts, each including the library.
    std::string scripts;
    for (int i = 0; i < 256; ++i) {
        // Each of the 256 scripts includes the 64 KiB library once, and scripts.shader includes
        // them all.
        files.emplace_back("s" + std::to_string(i) + ".shader", includeLines("library.shader", 1));
        scripts += includeLines("s" + std::to_string(i) + ".shader", 1);
    }
    files.emplace_back("scripts.shader", scripts);
    for (const auto& file : files)
        dir.write(file.first, file.second);
    // The same files also go into the archive for the archive cases.
    writeEncryptedZip("show.zip", files);
    DataArchive archive;
    ASSERT_TRUE(archive.open("show.zip", PASSWORD));

    struct ShowCase {
        const char* top;
        bool fromArchive;
        int shaders;
    };
    const ShowCase cases[] = {
        {"scripts.shader", false, 256 * libraryShaders},
        {"often.shader", false, 1000 * smallShaders},
        {"scripts.shader", true, 256 * libraryShaders},
        {"often.shader", true, 1000 * smallShaders},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(std::string(c.top) + (c.fromArchive ? " from the archive" : " from disk"));
        ShaderLoader loader;
        EXPECT_TRUE(c.fromArchive ? loader.loadFromArchive(c.top, &archive, nullptr) : loader.load(c.top, nullptr));
        // The counts prove every include was read in full: 256 library copies, or 1,000 copies of
        // the small script.
        EXPECT_EQ(ShaderMgr::instance->shaderCount(), c.shaders);
        ShaderMgr::instance->clear();
    }
    std::filesystem::current_path(cwd);
}

TEST_F(ShaderLoaderTest, IncludesOfWhatHoldsNoScriptOrPastWhatTheScriptsHoldAreRefused)
{
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // Opening a FIFO for reading blocks until a writer appears, so this include must be refused
    // without reading it.
    ASSERT_EQ(::mkfifo("pipe.shader", 0600), 0);
    std::filesystem::create_directories("folder.shader");
    int bigShaders = 0;
    dir.write("big.shader", shaderBlocks("Big", 64 * 1024, bigShaders));
    std::string empties;
    for (int i = 0; i < 2000; ++i)
        empties += includeLines(dir.write("e" + std::to_string(i) + ".shader", "").substr(dir.path().size() + 1), 1);
    // A script that decompresses to 40 MiB of comment.
    std::string comment(40 << 20, '-');
    comment[0] = ';';
    dir.write("endless.gshader", gzipBytes(comment));
    // 1,000 names of one 1 MiB entry that defines one shader.
    std::string body = "Shader {\nName \"Alias\"\n}\n;" + std::string(1 << 20, '-') + "\n";
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("a" + std::to_string(1000 + i) + ".shader");
    writeAliasedZip("aliased.zip", body, names);
    DataArchive aliased;
    ASSERT_TRUE(aliased.open("aliased.zip", PASSWORD));
    std::string aliases;
    for (const std::string& name : names)
        aliases += includeLines(name, 1);
    // The name whose read passes what one script may read again: the entry's
    // data are one source under every name.
    const std::string refusedAlias = names[std::size_t(IncludeBudget::REPEAT_ALLOWANCE / body.size() + 1)];
    // The same names, each included by a script of its own: then the load's
    // bound stops them, the entry's data held once.
    std::string ownScripts;
    for (std::size_t i = 0; i < names.size(); ++i)
        ownScripts += includeLines(dir.write("s" + std::to_string(i) + ".shader", includeLines(names[i], 1))
                                       .substr(dir.path().size() + 1),
                                   1);
    // A 64 KiB script, each time from a script of its own.
    std::string bigFromOwnScripts;
    for (int i = 0; i < 2600; ++i)
        bigFromOwnScripts += includeLines(
            dir.write("w" + std::to_string(i) + ".shader", includeLines("big.shader", 1)).substr(dir.path().size() + 1), 1);

    struct CraftedCase {
        const char* what;
        std::string script;
        bool fromArchive;
        std::string error;
        std::string logged; // "": nothing asked of the log
        const char* counted; // the shaders whose reads are counted
        int mostRead;
    };
    const std::string notPlain = "\" at top.shader line 1 refused: not a plain file";
    const std::string overBudget = "\" at top.shader line ";
    // budgetReads is how many 64 KiB reads fit in the load's bound. againReads is how many reads
    // of one such script the repeat allowance lets through, plus one.
    const int budgetReads = int(IncludeBudget::ALLOWANCE / (64 * 1024));
    const int againReads = int(IncludeBudget::REPEAT_ALLOWANCE / (64 * 1024)) + 1;
    // Devices, the pipe and the folder throw "Unable to open" and log "not a plain file". The
    // over-long line's message quotes its first 40 characters.
    const CraftedCase cases[] = {
        {"an endless device", "Include \"/dev/zero\"\n", false, "Unable to open scriptfile => /dev/zero",
         "Shader script include \"/dev/zero" + notPlain, "", 0},
        {"a device of noise", "Include \"/dev/urandom\"\n", false, "Unable to open scriptfile => /dev/urandom",
         "Shader script include \"/dev/urandom" + notPlain, "", 0},
        {"a pipe", "Include \"pipe.shader\"\n", false, "Unable to open scriptfile => pipe.shader",
         "Shader script include \"pipe.shader" + notPlain, "", 0},
        {"a folder", "Include \"folder.shader\"\n", false, "Unable to open scriptfile => folder.shader",
         "Shader script include \"folder.shader" + notPlain, "", 0},
        {"a line without end", std::string(70000, 'x'), false,
         "PARSE ERROR! Script line longer than 65536 characters: " + std::string(40, 'x'), "", "", 0},
        {"empty scripts, then a 64 KiB one again and again", empties + includeLines("big.shader", 2600), false,
         "PARSE ERROR! Shader script includes read one script again too often: big.shader",
         "Shader script include \"big.shader" + overBudget, "Big0", againReads},
        {"empty scripts, then a 64 KiB one from a script of its own each time", empties + bigFromOwnScripts, false,
         "PARSE ERROR! Shader script includes read more than the scripts hold: big.shader",
         "Shader script include \"big.shader\" at w", "Big0", budgetReads + 16},
        {"a compressed script without end", "Include \"endless.gshader\"\n", false,
         "PARSE ERROR! Shader script includes read more than the scripts hold: endless.gshader",
         "Shader script include \"endless.gshader\" at top.shader line 1 refused: the load would read ", "", 0},
        {"1,000 names of one entry's data", aliases, true,
         "PARSE ERROR! Shader script includes read one script again too often: " + refusedAlias,
         "Shader script include \"" + refusedAlias + overBudget, "Alias", 8},
        {"1,000 names of one entry's data, each from a script of its own", ownScripts, true,
         "PARSE ERROR! Shader script includes read more than the scripts hold: a1", "Shader script include \"a1",
         "Alias", 40},
    };
    for (const CraftedCase& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("top.shader", c.script);
        ShaderLoader loader;
        try {
            if (c.fromArchive)
                loader.loadFromArchive("top.shader", &aliased, nullptr);
            else
                loader.load("top.shader", nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // Only the message's start is compared, since some messages go on with names or
            // counts.
            EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error);
        }
        std::string text = logText();
        // An empty "logged" is found at position 0, so such cases ask nothing of the log.
        EXPECT_NE(text.find(c.logged), std::string::npos) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
        // Where a shader is named, at least one read must have registered it, and no more than
        // mostRead.
        if (*c.counted) {
            int read = shadersNamed(c.counted);
            EXPECT_GT(read, 0);
            EXPECT_LE(read, c.mostRead);
        }
        ShaderMgr::instance->clear();
    }
    std::filesystem::current_path(cwd);
}

TEST_F(ShaderLoaderTest, ArchiveEntriesFirstThenTheDisk)
{
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    dir.write("disk.shader", "Shader {\nName \"OnDisk\"\n}\n");
    std::string archivePath = dir.file("data.zip");
    // main.shader includes a file only on disk, then an empty name, then a shader that must never
    // be reached. bad.shader registers Half before its unknown token.
    writeEncryptedZip(archivePath, {{"main.shader", "Include \"disk.shader\"\nInclude \"\"\nShader {\nName \"Never\"\n}\n"},
                                    {"bad.shader", "Shader {\nName \"Half\"\nColour\n}\n"}});
    DataArchive archive;
    ASSERT_TRUE(archive.open(archivePath, PASSWORD));

    // An entry the archive lacks is read from disk; an empty name is in
    // neither, so the script stops there.
    ShaderLoader loader;
    // From the archive, the empty include makes the load return false instead of throwing.
    EXPECT_FALSE(loader.loadFromArchive("main.shader", &archive, nullptr));
    EXPECT_TRUE(ShaderMgr::instance->findShader("OnDisk"));
    EXPECT_FALSE(ShaderMgr::instance->findShader("Never"));

    ShaderLoader missing;
    // An absent top-level entry also gives false, not an exception.
    EXPECT_FALSE(missing.loadFromArchive("nowhere.shader", &archive, nullptr));

    // A throwing parse of an archive copy frees its bytes (the leak checker
    // of the sanitizer build watches this).
    ShaderLoader bad;
    // A bad token still throws from the archive, and Half, read before it, stays registered.
    EXPECT_THROW(bad.loadFromArchive("bad.shader", &archive, nullptr), std::runtime_error);
    EXPECT_TRUE(ShaderMgr::instance->findShader("Half"));
    std::filesystem::current_path(cwd);
}

TEST_F(ShaderLoaderTest, ScriptTextRules)
{
    progressCalls = 0;
    EXPECT_TRUE(parseText(
        "Shader {\n"
        "\tName \"Info shader\"\n" // taken as an Info line
        "\tName \"Second\"\n"
        "\tCull {\n"
        "\t}\n"
        "\tName \"Third\"\n"
        "\tZBuffer {\n"
        "\t}\n"
        "}\n"
        "Program {\n"
        "\tType VERTEX\n"
        "\tName \"v\"\n"
        "\t!!ARBvp1.0\n"
        "MOV result.position, vertex.position; # BLENDING\n" // "END" in a comment ends the text
        "}\n"
        "Image {\n"
        "\tAlias \"early\"\n" // before Name: never applied
        "\tName \"red.tga\"\n"
        "}\n"
        "DepthMap {\n"
        "}\n" // registers nothing
        "some words the loop skips\n",
        countProgress));
    // The Shader, Program, Image and DepthMap blocks give four calls. The trailing words count for
    // nothing.
    EXPECT_EQ(progressCalls, 4);
    EXPECT_FALSE(ShaderMgr::instance->findShader("Info shader"));
    Ref second = ShaderMgr::instance->findShader("Second");
    Ref third = ShaderMgr::instance->findShader("Third");
    ASSERT_TRUE(second);
    ASSERT_TRUE(third);
    // A Name after a state block starts another shader: Second holds Cull and Third holds ZBuffer.
    EXPECT_EQ(second.as<Shader>()->states.count, 1);
    EXPECT_EQ(third.as<Shader>()->states.count, 1);

    ASSERT_EQ(ShaderMgr::instance->vertexPrograms.size(), 1u);
    // The text ends at the comment line that holds "END" within "BLENDING". The "}" after it
    // closes the block.
    EXPECT_EQ(ShaderMgr::instance->vertexPrograms.front().source,
              "!!ARBvp1.0\nMOV result.position, vertex.position; # BLENDING\n");

    Image* red = image("red.tga");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getAlias(), "");
    // The empty DepthMap block adds no image, so only red.tga is registered.
    EXPECT_EQ(ImageMgr::instance->imageCount(), 1);
}

TEST_F(ShaderLoaderTest, WrittenScriptReadsBackToTheSameImagesAndShaders)
{
    // Program states are not written, so this script holds none. Nor a
    // cube map: its faces are written as images of their own, and reading
    // them back loads each face twice.
    const char* script =
        "Image {\n\tName \"red.tga\"\n\tAlias \"red\"\n\tState {\n\t\tApply {\n\t\t\tMode ADD\n\t\t}\n\t}\n}\n"
        "Image {\n\tType 1D\n\tFormat RGBA\n\tName \"sky_pos_x.tga\"\n\tAlias \"ramp\"\n}\n"
        "Shader {\n\tName \"RedTexture\"\n\tLighting no\n\tTexture {\n\t\tImage \"red\"\n\t}\n"
        "\tCull {\n\t\tEnable yes\n\t}\n}\n"
        "Shader {\n\tName \"Blended\"\n\tBlend {\n\t\tEnable yes\n\t\tSrc SRC_ALPHA\n\t\tDst ONE\n\t}\n"
        "\tAlpha {\n\t\tEnable yes\n\t\tFunction GREATER\n\t\tReference 0.5\n\t}\n"
        "\tMaterial {\n\t\tEnable yes\n\t\tDiffuse 1 0.5 0.25 1\n\t}\n"
        "\tStencil {\n\t\tEnable yes\n\t\tFunction EQUAL\n\t}\n\tZBuffer {\n\t\tWrite no\n\t}\n"
        "\tPolygon {\n\t}\n\tLogicOp {\n\t}\n\tFog {\n\t}\n}\n";
    ASSERT_TRUE(parseText(script));
    std::ostringstream first;
    // writeScript is static and writes whatever the registries hold.
    ShaderLoader::writeScript(first);
    EXPECT_NE(first.str().find("Shader {\n\tName\t\"RedTexture\"\n\tLighting\tno\n\tTexture {\n"), std::string::npos)
        << first.str();

    clearRegistries();
    prepareImages();
    // Reading the written script back and writing it again must give the same text.
    ASSERT_TRUE(parseText(first.str()));
    std::ostringstream second;
    ShaderLoader::writeScript(second);
    EXPECT_EQ(second.str(), first.str());

    // A depth map is written as an "Image {" block that the reader refuses.
    clearRegistries();
    prepareImages();
    // The depth map loads fine from its own block, but the "Image {" block written for it makes
    // the next parse return false.
    ASSERT_TRUE(parseText("DepthMap {\n\tSize 4 4\n\tName \"d\"\n}\n"));
    std::ostringstream depth;
    ShaderLoader::writeScript(depth);
    clearRegistries();
    prepareImages();
    EXPECT_FALSE(parseText(depth.str()));
}

} // namespace

TEST(ShaderLoaderProgramText, RunsToTheFirstLineWithEndOrTheStreamsEnd)
{
    struct TextCase {
        const char* in;
        const char* text;
        const char* after; // the next line read, "" when none
    };
    // The "END" can be anywhere in a line: inside a comment or as part of "ENDING". The line
    // holding it is kept with its line break, "\r" included, and the stream is left at the next
    // line.
    const TextCase cases[] = {
        {"MOV result.position, vertex.position;\nEND\n}\n", "MOV result.position, vertex.position;\nEND\n", "}"},
        {"MOV a, b; # END of a comment\nMOV c, d;\nEND\n", "MOV a, b; # END of a comment\n", "MOV c, d;"},
        {"\n\nENDING\n}\n", "\n\nENDING\n", "}"},
        {"MOV a, b;\r\nEND\r\n}\r\n", "MOV a, b;\r\nEND\r\n", "}\r"},
        // The stream ends first: with a line break, without, on "END" itself.
        {"MOV a, b;\n", "MOV a, b;\n", ""},
        {"MOV a, b;", "MOV a, b;", ""},
        {"MOV a, b;\nEND", "MOV a, b;\nEND", ""},
        {"", "", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.in);
        std::istringstream in(c.in);
        // For the second case the text stops after "MOV a, b; # END of a comment\n", and the next
        // line read is "MOV c, d;".
        EXPECT_EQ(ShaderLoader::readProgramText(in), c.text);
        // A stream read to its end is left at its end, not failed.
        EXPECT_FALSE(in.fail());
        std::string after;
        // On a stream already at its end, getline leaves "after" empty, which the cases write as
        // "".
        std::getline(in, after);
        EXPECT_EQ(after, c.after);
    }
}
