/*
 * Reads the keys of a ChangeDrawBuffer block into its fields: the target name, the camera aspect,
 * the clear values and the clear mask. Keys the base loader knows are handled first. Numbers are
 * read with sscanf after skipping the key word, and a line whose numbers cannot be read leaves the
 * fields as they were.
 */
#include "effects/ChangeDrawBufferLoader.h"

#include "effects/ChangeDrawBuffer.h"

#include <GL/gl.h>

#include <cstdio>
#include <stdexcept>

namespace {
struct MaskWord {
    const char* word;
    GLbitfield bit;
};

const MaskWord maskWords[] = {
    {"COLOR_BUFFER", GL_COLOR_BUFFER_BIT},
    {"DEPTH_BUFFER", GL_DEPTH_BUFFER_BIT},
    {"STENCIL_BUFFER", GL_STENCIL_BUFFER_BIT},
    {"ACCUM_BUFFER", GL_ACCUM_BUFFER_BIT},
};

// Values missing from the line leave the fields unchanged.
void readFour(const std::string& line, float* v)
{
    float r[4];
    // n counts the values read; a line with fewer than four changes only the first n fields.
    int n = std::sscanf(line.c_str(), "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
    for (int i = 0; i < n; ++i)
        v[i] = r[i];
}
}

Effect* ChangeDrawBufferLoader::create()
{
    return new ChangeDrawBuffer;
}

bool ChangeDrawBufferLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    ChangeDrawBuffer* change = static_cast<ChangeDrawBuffer*>(effect);
    if (contains(line, "RenderTarget ")) {
        change->setTargetName(quoted(line));
    } else if (contains(line, "CameraAspect ")) {
        change->cameraAspect = contains(line, "yes");
    } else if (contains(line, "Color ")) {
        readFour(line, change->clearColor);
    } else if (contains(line, "Accum ")) {
        readFour(line, change->clearAccum);
    } else if (contains(line, "Depth ")) {
        float value;
        if (std::sscanf(line.c_str(), "%*s %f", &value) == 1)
            change->clearDepth = value;
    } else if (contains(line, "Stencil ")) {
        int value;
        if (std::sscanf(line.c_str(), "%*s %d", &value) == 1)
            change->clearStencil = value;
    } else if (contains(line, "Clear ")) {
        // The mask is cleared first, so each Clear line sets exactly the buffers it names.
        change->clearMask = 0;
        for (const MaskWord& m : maskWords)
            if (contains(line, m.word))
                change->clearMask |= m.bit;
    } else {
        // Any key not matched above stops the load, with the line in the message.
        throw std::runtime_error("ChangeDrawBufferLoader unknown token:" + line);
    }
    return true;
}
