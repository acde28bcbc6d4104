// The effect script with every kind's loader, over the sample show's
// shader script, with a real OpenGL context: the effects it reads are
// initialised and played for a few frames.
#include "FuzzTarget.h"

#include "effects/ChangeDrawBuffer.h"
#include "effects/EffectMgr.h"
#include "effects/EffectScriptLoader.h"
#include "render/ShaderLoader.h"

#include <GL/gl.h>

#include <exception>
#include <filesystem>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a GL context the run stops here, and neither script is read.
    if (!fuzz::makeGLCurrent())
        return 0;
    fuzz::prepareImages();
    // This is static, so the show's shader script is read from the source tree once per process
    // and reused by every run.
    static const std::string shaders = fuzz::sourceFile("show/data/shader/demo.shader");
    // The comma expression creates data/shader first and then copies effects.shader into it. Being
    // static, this too happens only once per process.
    static const bool included = (std::filesystem::create_directories("data/shader"),
        !fuzz::writeFile("data/shader/effects.shader", fuzz::sourceFile("show/data/shader/effects.shader")).empty());
    (void)included;
    EffectMgr& effects = *EffectMgr::instance;
    // A failing shader script is swallowed, so the effect script is still parsed and played.
    try {
        std::istringstream shaderScript(shaders);
        ShaderLoader shaderLoader;
        shaderLoader.parse(shaderScript);
    } catch (const std::exception&) {
    }
    try {
        EffectScriptLoader loader;
        effects.copyRenderTargets();
        std::istringstream in(fuzz::text(data, size));
        loader.parse(in);
        effects.setScreenSize(256, 256);
        effects.setViewport(0, 0, 256, 256);
        effects.initAll();
        effects.setKeepExpired(true);
        float start = effects.getStart(), end = effects.getEnd();
        // Six times are used: the start, half a second in, the midpoint, the end, and one second
        // outside each end. For example, start 0 and end 10 give 0, 0.5, 5, 10, -1 and 11.
        for (float t : {start, start + 0.5f, (start + end) / 2, end, start - 1.0f, end + 1.0f}) {
            effects.update(t);
            effects.render();
        }
    } catch (const std::exception&) {
    }
    // This clears the registries and the current draw-buffer target, so the next run does not
    // begin with objects or a pointer left from this one.
    fuzz::clearRegistries();
    ChangeDrawBuffer::currentTarget = nullptr;
    fuzz::makeGLCurrent();
    // glGetError returns one error per call, so it is looped until the queue is empty before the
    // next run.
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    // There are three seeds. The first is the show's own effect script. The second has a clear, an
    // image with an alpha envelope, a flash and lines. The third switches the draw buffer to "fx"
    // and back, then post-processes "fx" and changes the viewport.
    return {
        fuzz::sourceFile("show/data/effect/demo.effect"),
        "ClearBuffer {\nStart 0\nEnd 10\nLayer 0\nColor 0 0 1 1\n}\n"
        "Image {\nStart 0\nEnd 5\nLayer 1\nImage \"plasma\"\nAlpha {\n{ Envelope\n2\n"
        "Key 0 0 3 0 0 0 0 0 0 0\nKey 1 5 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n}\n"
        "Flash {\nStart 1\nEnd 2\nLayer 2\n}\nLines {\nStart 0\nEnd 3\nNumLines 8\n}\n",
        "ChangeDrawBuffer {\nStart 0\nEnd 2\nTarget \"fx\"\n}\nInvert {\nStart 0\nEnd 2\n}\n"
        "ChangeDrawBuffer {\nStart 0\nEnd 2\n}\nPostProcessing {\nStart 0\nEnd 2\nImage \"fx\"\n"
        "Program \"fx.tint\"\nParam 0 1 0 0 1\n}\nChangeViewport {\nStart 0\nEnd 1\n}\n",
    };
}
