/*
 * Releases a batch's index array and shader handle, and returns the shader typed.
 */
#include "mesh/MeshBatch.h"

#include "mesh/Triangle.h"
#include "render/Shader.h"

MeshBatch::~MeshBatch()
{
    delete[] indices;
    releaseShaderHandle(shader);
}

Shader* MeshBatch::getShader() const
{
    return static_cast<Shader*>(shader.get());
}
