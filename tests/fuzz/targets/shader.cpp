// The shader script (images, depth maps, render targets, programs and
// shaders) with a real OpenGL context; every shader it defines is applied
// and restored around a quad.
#include "FuzzTarget.h"

#include "core/List.h"
#include "render/Shader.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"

#include <GL/gl.h>

#include <exception>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a GL context the run stops before anything is parsed.
    if (!fuzz::makeGLCurrent())
        return 0;
    fuzz::prepareImages();
    std::istringstream in(fuzz::text(data, size));
    try {
        ShaderLoader loader;
        // A failing script is swallowed. Whatever is already in the registry is still drawn below.
        loader.parse(in);
    } catch (const std::exception&) {
    }
    // Each registered shader is applied, a full-screen quad is drawn, and the shader is restored.
    // This way every state it sets meets a draw call.
    for (ListNode* node = ShaderMgr::instance->shaders.first; node; node = node->next) {
        Shader* shader = static_cast<Shader*>(node->value);
        shader->apply();
        glRectf(-1, -1, 1, 1);
        shader->restore();
    }
    // The registries are cleared, so the next run starts without this run's images, programs and
    // shaders.
    fuzz::clearRegistries();
    // Errors are drained one per call, so the next run starts with an empty queue.
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    // There are three seeds: the show's shader script, then cube-map, 1-D, depth-map and
    // multi-state shader blocks, then an ARB vertex program used by a shader.
    return {
        fuzz::sourceFile("show/data/shader/demo.shader"),
        "Image {\nType CUBEMAP\nFormat RGB\nName \"cube.tga\"\n}\n"
        "Image {\nType 1D\nFormat RGBA\nName \"b.png\"\nAlias \"ramp\"\n}\n"
        "DepthMap {\nSize 64 64\nName \"depth\"\n}\n"
        "Shader {\nName \"all\"\nLighting yes\nMaterial {\nDiffuse 1 0 0 1\n}\n"
        "Fog {\nEnable yes\nMode LINEAR\n}\nStencil {\nEnable yes\n}\nZBuffer {\nEnable no\n}\n"
        "Polygon {\nMode LINE\n}\nLogicOp {\nEnable yes\n}\n"
        "Texture {\nImage \"ramp\"\nUnit 1\n}\n}\n",
        "Program {\nType VERTEX\nName \"vp\"\n!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n}\n"
        "Shader {\nName \"p\"\nVertexProgram {\nName \"vp\"\n}\n}\n",
    };
}
