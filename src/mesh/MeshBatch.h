#pragma once

#include "render/Ref.h"

#include <cstdint>

class Shader;

// The vertex indices of all triangles that share one shader.
struct MeshBatch {
    MeshBatch() = default;
    ~MeshBatch(); // frees the indices, gives the shader back
    MeshBatch(const MeshBatch&) = delete;
    MeshBatch& operator=(const MeshBatch&) = delete;

    Shader* getShader() const;

    Ref shader;
    int capacity = 0;
    int count = 0;
    uint32_t* indices = nullptr;
    // Byte offset of the first index in the mesh's element buffer.
    uint32_t elementOffset = 0;
};
