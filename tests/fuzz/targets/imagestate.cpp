// The "State {" block of an image, with its "Apply {" and "Envmap {"
// sub-blocks: read, applied and restored on a texture, written and read back.
#include "FuzzTarget.h"

#include "render/ImageState.h"

#include <GL/gl.h>

#include <exception>
#include <sstream>

// The input starts inside the block, after its opening line, as the seeds show. A parse exception
// ends the run, since there is no state to apply.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageState state;
    std::istringstream in(fuzz::text(data, size));
    try {
        ImageStateReader::parseImageState(in, state);
    } catch (const std::exception&) {
        return 0;
    }
    // The GL steps run only when a context can be made current. Writing and reading back happen
    // either way.
    if (fuzz::makeGLCurrent()) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // The temporary texture is bound first, so that the parameters, apply and restore act on
        // it rather than on a texture from an earlier run.
        glBindTexture(GL_TEXTURE_2D, texture);
        state.applyParameters(GL_TEXTURE_2D);
        state.apply(GL_TEXTURE_2D, GL_TEXTURE0);
        state.restore(GL_TEXTURE_2D, GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
        // Errors from this run are drained one per call, so the next run starts with an empty
        // queue.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    std::ostringstream out;
    state.write(out);
    std::istringstream written(out.str());
    // The written text begins with the block's opening line. Skipping it makes the reread start
    // inside the block, as the fuzz input does.
    ScriptReader::readLine(written);
    ImageState reread;
    try {
        ImageStateReader::parseImageState(written, reread);
    } catch (const std::exception&) {
    }
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    // There are three seeds: plain texture parameters, an "Apply" block using combine sources,
    // operands and scales, and two "Envmap" blocks (sphere, then object with four planes).
    return {
        "Priority 0.5\nWrap CLAMP_EDGE_S_CLAMP_EDGE_T\nFilter LINEAR\nMipmap LINEAR_LINEAR\n"
        "BorderColor 1 0 0 1\nBlendColor 0 1 0 1\n}\n",
        "Wrap WRAP_S_WRAP_T ; both\nApply {\nMode COMBINE\nFunc.RGB INTERPOLATE\nFunc.Alpha REPLACE\n"
        "Src0.RGB TEXTURE\nSrc1.RGB PREVIOUS\nSrc2.RGB CONSTANT\nOp0.RGB SRC_COLOR\n"
        "Op2.Alpha SRC_ALPHA\nScale.RGB TWO\nScale.Alpha FOUR\n}\n}\n",
        "Envmap {\nMode SPHERE\n}\nEnvmap {\nMode OBJECT\nPlaneS 1 0 0 0\nPlaneT 0 1 0 0\n"
        "PlaneR 0 0 1 0\nPlaneQ 0 0 0 1\n}\n}\n",
    };
}
