// The render-state sub-blocks of one "Shader {" block: read, applied and
// restored around a quad with a real OpenGL context, written and read back.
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
    if (!fuzz::makeGLCurrent())
        return 0;
    fuzz::prepareImages();
    std::string written;
    try {
        ShaderLoader loader;
        // This registers an image with alias "a", which the first seed's "Texture" block refers
        // to.
        std::istringstream images("Image {\nName \"a.tga\"\nAlias \"a\"\n}\n");
        loader.parse(images);
        std::istringstream in(fuzz::text(data, size));
        // The input starts inside one "Shader {" block, as the seeds show.
        loader.parseShader(in);
        // Each registered shader is applied around a full-screen quad, so its states meet a draw
        // call. Each one is then written into a single text.
        for (ListNode* node = ShaderMgr::instance->shaders.first; node; node = node->next) {
            Shader* shader = static_cast<Shader*>(node->value);
            shader->apply();
            glRectf(-1, -1, 1, 1);
            shader->restore();
            std::ostringstream out;
            ShaderLoader::writeShader(out, *shader);
            written += out.str();
        }
        // The registry is emptied first, so the written shaders are read into an empty registry.
        ShaderMgr::instance->clear();
        std::istringstream again(written);
        loader.parse(again);
    } catch (const std::exception&) {
    }
    // This clears the registries so the next run starts without this run's images and shaders.
    fuzz::clearRegistries();
    // Errors are drained one per call, so the next run starts with an empty queue.
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    // There are three seeds: blend, alpha test, culling and a texture; lighting with a material,
    // fog and z-buffer; and stencil, polygon mode, logic op and a fragment program.
    return {
        "Name \"s\"\nLighting no\nBlend {\nEnable yes\nSrc SRC_ALPHA\nDst ONE\n}\n"
        "Alpha {\nEnable yes\nFunction GREATER\nReference 0.5\n}\nCull {\nEnable no\n}\n"
        "Texture {\nImage \"a\"\n}\n}\n",
        "Name \"m\"\nLighting yes\nMaterial {\nAmbient 0.1 0.1 0.1 1\nDiffuse 1 0 0 1\nShininess 20\n}\n"
        "Fog {\nEnable yes\nColor 1 1 1 1\nDensity 0.5\n}\nZBuffer {\nEnable yes\nFunction LESS\n}\n}\n",
        "Name \"t\"\nStencil {\nEnable yes\nFunction ALWAYS\n}\nPolygon {\nMode LINE\n}\n"
        "LogicOp {\nEnable yes\nOp XOR\n}\nFragmentProgram {\nName \"none\"\n}\n}\n",
    };
}
