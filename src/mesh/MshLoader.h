#pragma once

#include "mesh/MeshLoader.h"

#include <cstdint>
#include <string>

// The engine's own mesh file, "msh": one bzip2 stream holding "MESH", the
// version 0x0101, the flags, the counts, the vertices, the present
// texture-coordinate sets, the tangent space and the triangles with their
// shader names. Planes and bounds are recomputed on reading. The stream is
// read once, as it is decompressed and never held whole, straight into the
// mesh, whose arrays grow as their records arrive: a load costs its mesh's
// memory, and its time follows the bytes really there. A load that fails
// leaves the mesh empty and the shader registry as it was.
class MshLoader : public MeshLoader {
public:
    MshLoader() : MeshLoader("msh") {}

    bool loadEdgeMeshFromMemory(const char* data, std::size_t size, Mesh* mesh) override;
    bool loadFromMemory(const char* data, std::size_t size, Mesh* mesh) override;
    bool loadEdgeMeshFromFile(const std::string& path, Mesh* mesh) override;
    bool loadFromFile(const std::string& path, Mesh* mesh) override;

    // The decompressed layout of a mesh.
    static std::string writeLayout(const Mesh& mesh);

    // The largest mesh a file may hold; a file that claims more is refused
    // with a log line before anything is read or allocated.
    static constexpr int32_t MAX_VERTICES = 1 << 24;
    static constexpr int32_t MAX_TRIANGLES = 1 << 24;
    static constexpr uint16_t VERSION = 0x0101;
    static constexpr int MAX_SHADER_NAME = 255;
};

class MshSaver : public MeshSaver {
public:
    MshSaver() : MeshSaver("msh") {}

    bool save(const std::string& fileName, const Mesh& mesh) override;
};
