/*
 * Checks the static tables the loader reads. knownExtensions gives each extension a name, a flag
 * byte, the string it is tested against and its entry points with their pointer variables;
 * requestedExtensions is the order initExtensions loads them in. find searches knownExtensions
 * linearly with strcmp and returns null for a name it lacks, and entryNames gathers a row's
 * function names into a set. The tests fix the counts, the first and last rows, how rows share
 * pointer variables, and which requested names have no row.
 */
#include "app/ExtensionTable.h"
#include "app/Extensions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

const KnownExtension* find(const char* name)
{
    // A linear scan is enough for 89 rows, and the first match wins.
    for (int i = 0; i < knownExtensionCount; ++i)
        if (std::strcmp(knownExtensions[i].name, name) == 0)
            return &knownExtensions[i];
    return nullptr;
}

std::set<std::string> entryNames(const KnownExtension& extension)
{
    std::set<std::string> names;
    for (int i = 0; i < extension.entryPointCount; ++i)
        names.insert(extension.entryPoints[i].name);
    return names;
}

TEST(ExtensionTable, KnownExtensionsAndPointers)
{
    ASSERT_EQ(knownExtensionCount, 89);
    EXPECT_STREQ(knownExtensions[0].name, "GL_ARB_window_pos");
    EXPECT_STREQ(knownExtensions[88].name, "GL_EXT_shadow_funcs");

    std::set<std::string> names;
    std::set<unsigned char*> flags;
    std::set<void*> pointers;
    std::map<void*, std::string> pointerNames;
    int withoutFunctions = 0;
    for (int i = 0; i < knownExtensionCount; ++i) {
        const KnownExtension& extension = knownExtensions[i];
        names.insert(extension.name);
        flags.insert(extension.flag);
        bool stores = false;
        for (int j = 0; j < extension.entryPointCount; ++j) {
            const ExtensionEntryPoint& entry = extension.entryPoints[j];
            // An entry may name a function without a variable to fill, as
            // wglGetExtensionsStringARB does; it is fetched but not stored.
            if (!entry.pointer)
                continue;
            stores = true;
            pointers.insert(entry.pointer);
            // One pointer, one name.
            auto named = pointerNames.emplace(entry.pointer, entry.name);
            EXPECT_EQ(named.first->second, entry.name);
        }
        if (!stores)
            ++withoutFunctions;

        // Names starting with WGL_ are tested against the WGL string, GL names against the GL
        // string, and the two extension-string rows against none.
        bool wgl = std::strncmp(extension.name, "WGL_", 4) == 0;
        bool stringless = std::strcmp(extension.name, "WGL_ARB_extensions_string") == 0 ||
                          std::strcmp(extension.name, "WGL_EXT_extensions_string") == 0;
        ExtensionString expected = stringless ? ExtensionString::NoString
                                   : wgl      ? ExtensionString::WGL
                                              : ExtensionString::GL;
        EXPECT_EQ(extension.string, expected) << extension.name;
    }
    EXPECT_EQ(names.size(), 89u);
    EXPECT_EQ(flags.size(), 89u);
    // 414 distinct pointer variables remain once the rows that share pointers are counted once.
    EXPECT_EQ(pointers.size(), 414u);
    // 46 rows, such as GL_EXT_bgra, store no pointer at all.
    EXPECT_EQ(withoutFunctions, 46);
}

TEST(ExtensionTable, SpecialRows)
{
    const KnownExtension* vertexProgram = find("GL_ARB_vertex_program");
    const KnownExtension* fragmentProgram = find("GL_ARB_fragment_program");
    ASSERT_TRUE(vertexProgram && fragmentProgram);
    EXPECT_EQ(vertexProgram->entryPointCount, 62);
    ASSERT_EQ(fragmentProgram->entryPointCount, 19);
    std::set<void*> vertexPointers;
    for (int i = 0; i < vertexProgram->entryPointCount; ++i)
        vertexPointers.insert(vertexProgram->entryPoints[i].pointer);
    // Every fragment program pointer is also in the vertex program row, which is why loading
    // either extension fills the shared ones.
    for (int i = 0; i < fragmentProgram->entryPointCount; ++i)
        EXPECT_EQ(vertexPointers.count(fragmentProgram->entryPoints[i].pointer), 1u)
            << fragmentProgram->entryPoints[i].name;
    EXPECT_EQ(fragmentProgram->entryPoints[0].pointer, reinterpret_cast<void*>(&glProgramStringARB));

    EXPECT_EQ(entryNames(*find("GL_EXT_texture3D")),
              (std::set<std::string>{"glTexImage3DEXT", "glTexSubImage3DEXT", "glCopyTexSubImage3DEXT"}));

    const KnownExtension* streams = find("GL_ATI_vertex_streams");
    EXPECT_EQ(streams->entryPointCount, 37);
    // No entry point of this row has Stream1 in its name.
    for (const std::string& name : entryNames(*streams))
        EXPECT_EQ(name.find("Stream1"), std::string::npos) << name;
    EXPECT_STREQ(streams->entryPoints[0].name, "glClientActiveVertexStreamATI");

    const KnownExtension* sgis = find("GL_SGIS_multitexture");
    EXPECT_EQ(sgis->entryPointCount, 67);
    EXPECT_EQ(entryNames(*sgis).count("glMTexCoord4svSGIS"), 1u);
    EXPECT_EQ(entryNames(*sgis).count("glMultiTexCoord1dSGIS"), 1u);

    const KnownExtension* arbString = find("WGL_ARB_extensions_string");
    ASSERT_EQ(arbString->entryPointCount, 1);
    EXPECT_STREQ(arbString->entryPoints[0].name, "wglGetExtensionsStringARB");
    // Its pointer is null, so loading fetches the name but stores nothing.
    EXPECT_EQ(arbString->entryPoints[0].pointer, nullptr);

    const KnownExtension* extString = find("WGL_EXT_extensions_string");
    ASSERT_EQ(extString->entryPointCount, 1);
    // The EXT row, in contrast, stores into wglGetExtensionsStringEXT.
    EXPECT_EQ(extString->entryPoints[0].pointer, reinterpret_cast<void*>(&wglGetExtensionsStringEXT));

    EXPECT_EQ(find("WGL_ARB_pbuffer")->entryPointCount, 5);
    EXPECT_EQ(find("WGL_ARB_render_texture")->entryPointCount, 3);
    EXPECT_EQ(find("GL_ARB_multitexture")->flag, &GL_ARB_multitexture_Flag);
    EXPECT_EQ(find("GL_ARB_multitexture")->entryPoints[0].pointer, reinterpret_cast<void*>(&glActiveTextureARB));
}

TEST(ExtensionTable, RequestList)
{
    ASSERT_EQ(requestedExtensionCount, 76);
    EXPECT_STREQ(requestedExtensions[0], "WGL_ARB_extensions_string");
    EXPECT_STREQ(requestedExtensions[75], "GL_EXT_texture_edge_clamp");

    std::set<std::string> unknown;
    std::map<std::string, int> times;
    for (int i = 0; i < requestedExtensionCount; ++i) {
        ++times[requestedExtensions[i]];
        if (!find(requestedExtensions[i]))
            unknown.insert(requestedExtensions[i]);
    }
    // These four requested names have no row, so loadExtension looks them up in both strings and
    // fetches nothing.
    EXPECT_EQ(unknown, (std::set<std::string>{"GL_ARB_texture_mirrored_repeat", "GL_EXT_blend_func_subtract",
                                              "GL_EXT_texture_lod_bias", "GL_SGIS_texture_edge_clamp"}));
    EXPECT_EQ(times["GL_EXT_texture_edge_clamp"], 2);
    // 76 requests give 75 distinct names, since GL_EXT_texture_edge_clamp is requested twice.
    EXPECT_EQ(times.size(), 75u);

    int notRequested = 0;
    for (int i = 0; i < knownExtensionCount; ++i)
        if (!times.count(knownExtensions[i].name))
            ++notRequested;
    // 75 distinct requests minus 4 unknown names leaves 71 known ones, and 89 rows minus 71 leaves
    // 18 never requested.
    EXPECT_EQ(notRequested, 18);
    EXPECT_EQ(times.count("GL_SGIS_multitexture"), 0u);
}

} // namespace
