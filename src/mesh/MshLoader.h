#pragma once

#include "mesh/MeshLoader.h"

#include <cstdint>
#include <string>

// The engine's own mesh file, "msh": one bzip2 stream holding "MESH", the
// version 0x0101, the flags, the counts, the vertices, the present
// texture-coordinate sets, the tangent space and the triangles with their
// shader names. Planes and bounds are recomputed on reading.
class MshLoader : public MeshLoader {
public:
    MshLoader() : MeshLoader("msh") {}

    bool loadEdgeMeshFromMemory(const char* data, std::size_t size, Mesh* mesh) override;
    bool loadFromMemory(const char* data, std::size_t size, Mesh* mesh) override;
    bool loadEdgeMeshFromFile(const std::string& path, Mesh* mesh) override;
    bool loadFromFile(const std::string& path, Mesh* mesh) override;

    // Reads the decompressed layout; false (with a log line) when it is not
    // one or does not hold what its header claims.
    static bool readLayout(const uint8_t* bytes, std::size_t size, Mesh* mesh, const std::string& source);
    // The decompressed layout of a mesh.
    static std::string writeLayout(const Mesh& mesh);

    // The most decompressed bytes a mesh file may hold.
    static constexpr std::size_t MAX_BYTES = std::size_t(64) << 20;
    static constexpr uint16_t VERSION = 0x0101;
    static constexpr int MAX_SHADER_NAME = 255;
};

class MshSaver : public MeshSaver {
public:
    MshSaver() : MeshSaver("msh") {}

    bool save(const std::string& fileName, const Mesh& mesh) override;
};
