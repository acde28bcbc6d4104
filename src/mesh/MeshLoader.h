#pragma once

#include <cstddef>
#include <string>

class Mesh;

// A mesh file format's reader, chosen by the file name's extension. The
// mesh passed is the caller's empty Mesh or EdgeMesh to fill; without one
// the load fails.
class MeshLoader {
public:
    explicit MeshLoader(const std::string& ext) : extension(ext) {}
    virtual ~MeshLoader() = default;

    virtual bool loadEdgeMeshFromMemory(const char* data, std::size_t size, Mesh* mesh);
    virtual bool loadFromMemory(const char* data, std::size_t size, Mesh* mesh);
    virtual bool loadEdgeMeshFromFile(const std::string& path, Mesh* mesh) = 0;
    virtual bool loadFromFile(const std::string& path, Mesh* mesh) = 0;

    // The text after the last '.' (the whole name without one) equals the extension.
    bool canLoad(const std::string& name) const;

    std::string extension;
};

// A mesh file format's writer.
class MeshSaver {
public:
    explicit MeshSaver(const std::string& ext) : extension(ext) {}
    virtual ~MeshSaver() = default;

    virtual bool save(const std::string& fileName, const Mesh& mesh) = 0;

    std::string extension;
};
