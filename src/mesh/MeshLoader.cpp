/*
 * Memory loads fail by default, so MeshMgr reads such formats from disk.
 */
#include "mesh/MeshLoader.h"

bool MeshLoader::loadEdgeMeshFromMemory(const char*, std::size_t, Mesh*)
{
    return false;
}

bool MeshLoader::loadFromMemory(const char*, std::size_t, Mesh*)
{
    return false;
}

bool MeshLoader::canLoad(const std::string& name) const
{
    std::size_t dot = name.rfind('.');
    // Example: "box.msh" and "a.b.msh" both compare "msh"; a name without a dot compares whole.
    return (dot == std::string::npos ? name : name.substr(dot + 1)) == extension;
}
