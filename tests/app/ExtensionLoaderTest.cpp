/*
 * Tests the extension loader against a fake driver. hasExtension is checked against a table of
 * word-matching cases, loadExtension against chosen GL and WGL strings, and initExtensions against
 * the log it writes. The fixture installs an ExtensionSource whose three functions read
 * FakeDriver's static strings and record every name looked up; the lookup returns a dummy address
 * unless the name is listed as missing. SetUp and TearDown both reset extension state, and
 * TearDown also restores the default source. Counts and orders of fetched names show exactly which
 * entry points each load asks for.
 */
#include "app/Extensions.h"
#include "core/Logger.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// hasExtension: whole words of a blank-separated string only.
struct HasExtensionCase {
    const char* string;
    const char* name;
    bool found;
};

// Covers a name at the start, middle and end of the string, a trailing blank, names that are
// prefixes, suffixes or extensions of other words, a case change, empty and multi-word names, and
// null on either side; a hit needs a whole word equal to the name.
const HasExtensionCase hasExtensionCases[] = {
    {"GL_ARB_multitexture", "GL_ARB_multitexture", true},
    {"GL_A GL_ARB_multitexture GL_B", "GL_ARB_multitexture", true},
    {"GL_A GL_ARB_multitexture", "GL_ARB_multitexture", true},
    {"GL_ARB_multitexture ", "GL_ARB_multitexture", true},
    {"GL_ARB_multitexture_ext GL_EXT_bgra", "GL_ARB_multitexture", false},
    {"GL_ARB_multitexture_ext GL_ARB_multitexture", "GL_ARB_multitexture", true},
    {"XGL_EXT_bgra", "GL_EXT_bgra", false},
    {"GL_EXT_texture GL_EXT_bgra", "GL_EXT_texture3D", false},
    {"GL_EXT_texture3D GL_EXT_bgra", "GL_EXT_texture", false},
    {"GL_EXT_texture3D GL_EXT_texture", "GL_EXT_texture", true},
    {"gl_arb_multitexture", "GL_ARB_multitexture", false},
    {"GL_A GL_B", "", false},
    {"GL_A GL_B", "GL_A GL_B", false},
    {"GL_A GL_B", " GL_B", false},
    {"", "GL_A", false},
    {nullptr, "GL_A", false},
    {"GL_A", nullptr, false},
};

TEST(HasExtension, MatchesWholeWordsOnly)
{
    // The failure message prints (null) in place of a null pointer so the stream never receives a
    // null char pointer.
    for (const HasExtensionCase& c : hasExtensionCases)
        EXPECT_EQ(hasExtension(c.string, c.name), c.found)
            << "\"" << (c.string ? c.string : "(null)") << "\" / \"" << (c.name ? c.name : "(null)") << "\"";
}

// A driver made of two strings and a lookup that has every name but the
// missing ones; it records what was asked for.
struct FakeDriver {
    // Returned by the GL extension string query.
    static std::string gl;
    // Returned by the WGL query, whatever device context it is given.
    static std::string wgl;
    // Names the address lookup answers with null.
    static std::set<std::string> missing;
    // Every name passed to the lookup in call order, repeats included.
    static std::vector<std::string> fetched;
};
std::string FakeDriver::gl;
std::string FakeDriver::wgl;
std::set<std::string> FakeDriver::missing;
std::vector<std::string> FakeDriver::fetched;

// fakeProcAddress returns this function's address for every name not in missing, so fetched
// pointers are non-null; none of these tests call through them.
void someFunction() {}

const char* fakeGLExtensions()
{
    return FakeDriver::gl.c_str();
}

const char* fakeWGLExtensions(platform::DeviceContext*)
{
    return FakeDriver::wgl.c_str();
}

void* fakeProcAddress(const char* name)
{
    FakeDriver::fetched.push_back(name);
    // A set's count is 0 or 1, so this picks null only for listed names.
    return FakeDriver::missing.count(name) ? nullptr : reinterpret_cast<void*>(&someFunction);
}

class ExtensionLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetExtensions();
        FakeDriver::gl.clear();
        FakeDriver::wgl.clear();
        FakeDriver::missing.clear();
        FakeDriver::fetched.clear();
        // Aggregate order is the GL string query, the WGL string query, then the address lookup.
        source = {&fakeGLExtensions, &fakeWGLExtensions, &fakeProcAddress};
        setExtensionSource(&source);
    }

    void TearDown() override
    {
        setExtensionSource(nullptr);
        resetExtensions();
    }

    // A driver without wglGetExtensionsStringARB.
    void withoutWGLString()
    {
        // Both the source's WGL string query and the address of wglGetExtensionsStringARB go away,
        // so the loader has no way left to read the WGL string.
        source.wglGetExtensionsString = nullptr;
        FakeDriver::missing.insert("wglGetExtensionsStringARB");
    }

    ExtensionSource source{};
};

TEST_F(ExtensionLoaderTest, LoadsReportedExtensionAndFetchesItsEntryPoints)
{
    FakeDriver::gl = "GL_EXT_bgra GL_ARB_multitexture";
    EXPECT_TRUE(loadExtension("GL_ARB_multitexture"));
    EXPECT_EQ(GL_ARB_multitexture_Flag, 1);
    EXPECT_NE(glActiveTextureARB, nullptr);
    EXPECT_NE(glMultiTexCoord4svARB, nullptr);
    // GL_ARB_multitexture asks for 34 names, starting with glActiveTextureARB.
    EXPECT_EQ(FakeDriver::fetched.size(), 34u);
    EXPECT_EQ(FakeDriver::fetched.front(), "glActiveTextureARB");

    EXPECT_TRUE(loadExtension("GL_EXT_bgra"));
    EXPECT_EQ(GL_EXT_bgra_Flag, 1);
    // GL_EXT_bgra needs no entry points, so loading it fetches nothing more.
    EXPECT_EQ(FakeDriver::fetched.size(), 34u);

    // resetExtensions zeroes every flag and nulls every pointer set above.
    resetExtensions();
    EXPECT_EQ(GL_ARB_multitexture_Flag, 0);
    EXPECT_EQ(GL_EXT_bgra_Flag, 0);
    EXPECT_EQ(glActiveTextureARB, nullptr);
    EXPECT_EQ(glMultiTexCoord4svARB, nullptr);
}

TEST_F(ExtensionLoaderTest, UnreportedExtensionFetchesNothing)
{
    // Only near misses appear in the GL string, and GL_ARB_multitexture and GL_EXT_texture3D sit
    // in the WGL string, which is not searched for GL names.
    FakeDriver::gl = "GL_ARB_multitexture_ext GL_EXT_texture";
    FakeDriver::wgl = "GL_ARB_multitexture GL_EXT_texture3D";
    EXPECT_FALSE(loadExtension("GL_ARB_multitexture"));
    EXPECT_FALSE(loadExtension("GL_EXT_texture3D"));
    EXPECT_FALSE(loadExtension("GL_EXT_bgra"));
    EXPECT_EQ(GL_ARB_multitexture_Flag, 0);
    EXPECT_EQ(GL_EXT_texture3D_Flag, 0);
    EXPECT_EQ(glActiveTextureARB, nullptr);
    // An extension that is not reported is rejected before any lookup.
    EXPECT_TRUE(FakeDriver::fetched.empty());
}

TEST_F(ExtensionLoaderTest, MissingEntryPointLeavesFlagAtZero)
{
    FakeDriver::gl = "GL_EXT_stencil_two_side GL_EXT_compiled_vertex_array";
    FakeDriver::missing = {"glActiveStencilFaceEXT", "glUnlockArraysEXT"};
    // One missing entry point is enough to fail the extension and leave its flag at 0.
    EXPECT_FALSE(loadExtension("GL_EXT_stencil_two_side"));
    EXPECT_EQ(GL_EXT_stencil_two_side_Flag, 0);
    EXPECT_EQ(glActiveStencilFaceEXT, nullptr);

    // The pointers fetched before the missing one stay.
    EXPECT_FALSE(loadExtension("GL_EXT_compiled_vertex_array"));
    EXPECT_EQ(GL_EXT_compiled_vertex_array_Flag, 0);
    EXPECT_NE(glLockArraysEXT, nullptr);
    EXPECT_EQ(glUnlockArraysEXT, nullptr);
}

// The program functions of GL_ARB_vertex_program that GL_ARB_fragment_program shares.
std::vector<void*> sharedProgramPointers()
{
    return {
        reinterpret_cast<void*>(glProgramStringARB),
        reinterpret_cast<void*>(glBindProgramARB),
        reinterpret_cast<void*>(glDeleteProgramsARB),
        reinterpret_cast<void*>(glGenProgramsARB),
        reinterpret_cast<void*>(glProgramEnvParameter4dARB),
        reinterpret_cast<void*>(glProgramEnvParameter4dvARB),
        reinterpret_cast<void*>(glProgramEnvParameter4fARB),
        reinterpret_cast<void*>(glProgramEnvParameter4fvARB),
        reinterpret_cast<void*>(glProgramLocalParameter4dARB),
        reinterpret_cast<void*>(glProgramLocalParameter4dvARB),
        reinterpret_cast<void*>(glProgramLocalParameter4fARB),
        reinterpret_cast<void*>(glProgramLocalParameter4fvARB),
        reinterpret_cast<void*>(glGetProgramEnvParameterdvARB),
        reinterpret_cast<void*>(glGetProgramEnvParameterfvARB),
        reinterpret_cast<void*>(glGetProgramLocalParameterdvARB),
        reinterpret_cast<void*>(glGetProgramLocalParameterfvARB),
        reinterpret_cast<void*>(glGetProgramivARB),
        reinterpret_cast<void*>(glGetProgramStringARB),
        reinterpret_cast<void*>(glIsProgramARB),
    };
}

TEST_F(ExtensionLoaderTest, FragmentProgramAloneFillsTheSharedProgramPointers)
{
    FakeDriver::gl = "GL_ARB_fragment_program";
    EXPECT_FALSE(loadExtension("GL_ARB_vertex_program"));
    EXPECT_TRUE(loadExtension("GL_ARB_fragment_program"));
    EXPECT_EQ(GL_ARB_fragment_program_Flag, 1);
    EXPECT_EQ(GL_ARB_vertex_program_Flag, 0);
    // 19 lookups, the shared program functions only; the vertex attribute pointers stay null.
    EXPECT_EQ(FakeDriver::fetched.size(), 19u);
    for (void* pointer : sharedProgramPointers())
        EXPECT_NE(pointer, nullptr);
    EXPECT_EQ(glVertexAttrib4fARB, nullptr);
    EXPECT_EQ(glEnableVertexAttribArrayARB, nullptr);
}

TEST_F(ExtensionLoaderTest, VertexProgramFillsAllItsPointers)
{
    FakeDriver::gl = "GL_ARB_vertex_program";
    EXPECT_TRUE(loadExtension("GL_ARB_vertex_program"));
    // 62 lookups, including the 19 shared ones, so the shared pointers are set while the fragment
    // program flag stays 0.
    EXPECT_EQ(FakeDriver::fetched.size(), 62u);
    for (void* pointer : sharedProgramPointers())
        EXPECT_NE(pointer, nullptr);
    EXPECT_NE(glVertexAttrib4fARB, nullptr);
    EXPECT_NE(glGetVertexAttribPointervARB, nullptr);
    EXPECT_EQ(GL_ARB_fragment_program_Flag, 0);
}

TEST_F(ExtensionLoaderTest, WGLExtensionsAreTestedAgainstTheWGLString)
{
    // A WGL name reported only in the GL string does not count.
    FakeDriver::gl = "WGL_ARB_render_texture";
    FakeDriver::wgl = "WGL_ARB_pbuffer WGL_EXT_swap_control";
    EXPECT_TRUE(loadExtension("WGL_ARB_pbuffer"));
    EXPECT_EQ(WGL_ARB_pbuffer_Flag, 1);
    EXPECT_NE(wglCreatePbufferARB, nullptr);
    EXPECT_NE(wglQueryPbufferARB, nullptr);
    EXPECT_TRUE(loadExtension("WGL_EXT_swap_control"));
    EXPECT_NE(wglSwapIntervalEXT, nullptr);
    EXPECT_NE(wglGetSwapIntervalEXT, nullptr);

    // WGL_ARB_render_texture is only in the GL string, so it fails and its pointers stay null.
    EXPECT_FALSE(loadExtension("WGL_ARB_render_texture"));
    EXPECT_EQ(WGL_ARB_render_texture_Flag, 0);
    EXPECT_EQ(wglBindTexImageARB, nullptr);
}

TEST_F(ExtensionLoaderTest, WGLExtensionsFailWithoutTheWGLString)
{
    // Must run before any load, since the source is read when loading.
    withoutWGLString();
    FakeDriver::gl = "WGL_ARB_pbuffer WGL_EXT_swap_control";
    EXPECT_FALSE(loadExtension("WGL_ARB_pbuffer"));
    EXPECT_FALSE(loadExtension("WGL_EXT_swap_control"));
    // It fails here because its one function cannot be found, not because of any string.
    EXPECT_FALSE(loadExtension("WGL_ARB_extensions_string"));
    EXPECT_EQ(WGL_EXT_swap_control_Flag, 0);
    EXPECT_EQ(WGL_ARB_extensions_string_Flag, 0);
    // Reported nowhere, but its function exists.
    EXPECT_TRUE(loadExtension("WGL_EXT_extensions_string"));
    EXPECT_EQ(WGL_EXT_extensions_string_Flag, 1);
}

TEST_F(ExtensionLoaderTest, ExtensionStringExtensionsTestTheirFunctionOnly)
{
    // Both load with empty strings, and each fetches just its own function, ARB first, then EXT.
    EXPECT_TRUE(loadExtension("WGL_ARB_extensions_string"));
    EXPECT_EQ(WGL_ARB_extensions_string_Flag, 1);
    EXPECT_TRUE(loadExtension("WGL_EXT_extensions_string"));
    EXPECT_EQ(WGL_EXT_extensions_string_Flag, 1);
    EXPECT_NE(wglGetExtensionsStringEXT, nullptr);
    EXPECT_EQ(FakeDriver::fetched, (std::vector<std::string>{"wglGetExtensionsStringARB", "wglGetExtensionsStringEXT"}));

    resetExtensions();
    FakeDriver::missing = {"wglGetExtensionsStringEXT"};
    FakeDriver::wgl = "WGL_EXT_extensions_string";
    // Reported in the WGL string but with its function missing, it still fails; for these two only
    // the function is tested.
    EXPECT_FALSE(loadExtension("WGL_EXT_extensions_string"));
    EXPECT_EQ(WGL_EXT_extensions_string_Flag, 0);
}

TEST_F(ExtensionLoaderTest, UnknownNamesAreLookedUpInBothStrings)
{
    FakeDriver::gl = "GL_EXT_texture_lod_bias";
    FakeDriver::wgl = "WGL_XXX_unknown";
    // Names not in the known table load when either string reports them, and fetch nothing.
    EXPECT_TRUE(loadExtension("GL_EXT_texture_lod_bias"));
    EXPECT_TRUE(loadExtension("WGL_XXX_unknown"));
    EXPECT_FALSE(loadExtension("GL_ARB_texture_mirrored_repeat"));
    // GL_EXT_texture_lod is only a prefix of the reported word, so it is not found.
    EXPECT_FALSE(loadExtension("GL_EXT_texture_lod"));
    // Names are compared case-sensitively: this is not GL_EXT_bgra.
    FakeDriver::gl = "GL_EXT_bgra";
    EXPECT_FALSE(loadExtension("gl_ext_bgra"));
    EXPECT_EQ(GL_EXT_bgra_Flag, 0);
    // Null and empty names fail without any lookup, as the empty fetched list confirms.
    EXPECT_FALSE(loadExtension(nullptr));
    EXPECT_FALSE(loadExtension(""));
    EXPECT_TRUE(FakeDriver::fetched.empty());
}

// The lines of the log between "--==[name]==--" and its closing line.
std::vector<std::string> sectionLines(const std::string& log, const std::string& name)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // The first marker opens the section and the next one closes it; lines outside that span
        // are dropped.
        if (line.find("--==[" + name + "]==--") != std::string::npos) {
            if (inside)
                break;
            inside = true;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string resultLine(const std::string& name, const char* result)
{
    // For example, GL_ARB_multitexture has 19 characters, so it gets 13 spaces and fills 32
    // columns before the tab.
    return "\t" + name + std::string(32 - name.size(), ' ') + "\t" + result;
}

std::string initExtensionsLog()
{
    TempDir dir;
    std::string path = dir.file("application.log");
    // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(Logger::instance->open(path));
    initExtensions();
    Logger::instance->close();
    return readWholeFile(path);
}

TEST_F(ExtensionLoaderTest, InitExtensionsLogsEveryRequest)
{
    FakeDriver::gl = "GL_EXT_texture_edge_clamp GL_EXT_texture_lod_bias GL_EXT_bgra";
    FakeDriver::wgl = "WGL_EXT_swap_control";
    std::string log = initExtensionsLog();

    std::vector<std::string> lines = sectionLines(log, "Extensions");
    // One line per requested name, 76 in all, in request order and with repeats.
    ASSERT_EQ(lines.size(), 76u);
    // It succeeds even though no string reports it, because the fake lookup finds its function.
    EXPECT_EQ(lines.front(), resultLine("WGL_ARB_extensions_string", "SUCCESS"));
    EXPECT_EQ(lines[1], resultLine("WGL_ARB_make_current_read", "FAILED"));
    EXPECT_EQ(lines[8], resultLine("WGL_EXT_swap_control", "SUCCESS"));
    EXPECT_EQ(lines[9], resultLine("GL_ARB_multitexture", "FAILED"));
    // GL_EXT_texture_edge_clamp is requested twice, so it is logged twice, the second time as the
    // last line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), resultLine("GL_EXT_texture_edge_clamp", "SUCCESS")), 2);
    EXPECT_EQ(lines.back(), resultLine("GL_EXT_texture_edge_clamp", "SUCCESS"));
    // Unknown to the table but found in the GL string, so it logs SUCCESS once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), resultLine("GL_EXT_texture_lod_bias", "SUCCESS")), 1);
    EXPECT_EQ(WGL_EXT_swap_control_Flag, 1);
    EXPECT_EQ(GL_EXT_texture_edge_clamp_Flag, 1);
    // Known, reported, but not requested.
    EXPECT_EQ(GL_EXT_bgra_Flag, 0);
    // No limits without the extensions.
    EXPECT_EQ(log.find("Max "), std::string::npos);
}

TEST_F(ExtensionLoaderTest, UnreportedUnknownNameLogsFailed)
{
    FakeDriver::gl = "GL_EXT_texture_edge_clamp";
    std::vector<std::string> lines = sectionLines(initExtensionsLog(), "Extensions");
    ASSERT_EQ(lines.size(), 76u);
    // The same unknown name, now absent from both strings, logs FAILED.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), resultLine("GL_EXT_texture_lod_bias", "FAILED")), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), resultLine("GL_EXT_texture_edge_clamp", "SUCCESS")), 2);
}

} // namespace
