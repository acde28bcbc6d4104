#pragma once

// Files that fill the registries with a list of names: a shader script of
// one shader per name, a script of one vertex program per name, a mesh
// layout of one triangle per shader name and a LightWave object of one
// surface per name. Shared by the tests and the benches. Header-only.
#include "lwo/LwoWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace named {

inline std::string shaderScript(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += "Shader {\nName \"" + name + "\"\n}\n";
    return text;
}

inline std::string vertexProgramScript(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += "Program {\nType VERTEX\nName \"" + name + "\"\n!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n}\n";
    return text;
}

// The mesh file's layout before compression: three vertices, then one
// triangle per name, each on a shader of that name.
inline std::string meshLayout(const std::vector<std::string>& names)
{
    std::string bytes("MESH\x01\x01\0\0", 8);
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xFF));
    };
    u32(3);
    u32(uint32_t(names.size()));
    for (int v = 0; v < 3; ++v) {
        const float record[6] = { float(v == 1), float(v == 2), 0, 0, 0, 1 };
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        bytes.append("\xff\xff\xff\xff", 4);
    }
    for (const std::string& name : names) {
        u32(0);
        u32(1);
        u32(2);
        u32(uint32_t(name.size()));
        bytes += name;
    }
    return bytes;
}

// One layer of three points, a vertex map per name, and one triangle per
// name, each tagged with a surface of that name.
inline std::string surfaceObject(const std::vector<std::string>& names)
{
    lwo::LwoWriter writer;
    writer.tags(names);
    writer.layer(0);
    writer.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    for (const std::string& name : names)
        writer.vmap("TXUV", 2, name, { { 0, { 0.5f, 0.5f } } });
    std::vector<std::vector<uint32_t>> faces(names.size(), std::vector<uint32_t>{ 0, 1, 2 });
    writer.polygons(faces);
    std::vector<std::pair<uint32_t, uint16_t>> tags;
    for (std::size_t i = 0; i < names.size(); ++i)
        tags.emplace_back(uint32_t(i), uint16_t(i));
    writer.polyTags(tags);
    for (const std::string& name : names) {
        lwo::Surface surface;
        surface.name = name;
        writer.surface(surface);
    }
    return writer.bytes();
}

} // namespace named
