#pragma once

#include "mesh/MeshLoader.h"

struct LwoLayer;

// Loads LightWave objects: the first layer becomes the mesh, its surfaces
// shaders by name, image maps on the colour, diffuse, luminosity and
// specular channels texture-coordinate sets, RGB or RGBA maps colours.
class LwoLoader : public MeshLoader {
public:
    LwoLoader() : MeshLoader("lwo") {}

    bool loadEdgeMeshFromMemory(const char* data, std::size_t size, Mesh* mesh) override;
    bool loadFromMemory(const char* data, std::size_t size, Mesh* mesh) override;
    bool loadEdgeMeshFromFile(const std::string& path, Mesh* mesh) override;
    bool loadFromFile(const std::string& path, Mesh* mesh) override;

    // False without a mesh or a layer, or when the mesh refuses the allocation.
    bool convertLayer(Mesh* mesh, const LwoLayer* layer);

private:
    bool convertFirstLayer(LwoLayer* chain, Mesh* mesh, bool withEdges);
};
