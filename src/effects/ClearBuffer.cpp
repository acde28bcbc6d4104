/*
 * Keeps a bit set of buffers to clear and maps it to OpenGL clear bits through one table, used
 * both to build the mask at render time and to write the "Clear" line. A second table maps the
 * words back to flags when loading, ORing each named buffer into clearFlags.
 */
#include "effects/ClearBuffer.h"

#include "core/WriteIndent.h"
#include "effects/EffectType.h"
#include "render/WholeBufferClear.h"

#include <GL/gl.h>
#include <stdexcept>

namespace {
struct FlagWord {
    int flag;
    GLbitfield bit;
    const char* word;
};

// Table order sets the order of the written words; each word but the last carries its trailing
// space, so several flags join as "COLOR DEPTH ".
const FlagWord flagWords[] = {
    {ClearBuffer::COLOR, GL_COLOR_BUFFER_BIT, "COLOR "},
    {ClearBuffer::DEPTH, GL_DEPTH_BUFFER_BIT, "DEPTH "},
    {ClearBuffer::STENCIL, GL_STENCIL_BUFFER_BIT, "STENCIL "},
    {ClearBuffer::ACCUM, GL_ACCUM_BUFFER_BIT, "ACCUM"},
};
}

ClearBuffer::ClearBuffer() : Effect(EFFECT_CLEAR_BUFFER) {}

unsigned ClearBuffer::glMask() const
{
    GLbitfield mask = 0;
    // clearFlags 5 gives GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT; bits above 8 match no entry
    // and are dropped.
    for (const FlagWord& f : flagWords)
        if (clearFlags & f.flag)
            mask |= f.bit;
    return mask;
}

void ClearBuffer::render()
{
    GLbitfield mask = glMask();
    // An empty mask skips the clear call entirely.
    if (mask)
        clearWholeBuffer(mask);
}

bool ClearBuffer::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "ClearBuffer {\n";
    if (!Effect::write(out, indent))
        return false;
    // With no flags the Clear line is left out, so reading the block back leaves clearFlags at 0.
    if (clearFlags) {
        writeIndent(out, indent + 1);
        out << "Clear\t";
        for (const FlagWord& f : flagWords)
            if (clearFlags & f.flag)
                out << f.word;
        out << "\n";
    }
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

namespace {
struct BufferWord {
    const char* word;
    int flag;
};

const BufferWord bufferWords[] = {
    {"COLOR", ClearBuffer::COLOR},
    {"DEPTH", ClearBuffer::DEPTH},
    {"STENCIL", ClearBuffer::STENCIL},
    {"ACCUM", ClearBuffer::ACCUM},
};
}

Effect* ClearBufferLoader::create()
{
    return new ClearBuffer;
}

bool ClearBufferLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    ClearBuffer* clear = static_cast<ClearBuffer*>(effect);
    if (contains(line, "Clear ")) {
        // Matching is by substring anywhere in the line; flags accumulate across several Clear
        // lines, and a repeated word changes nothing.
        for (const BufferWord& b : bufferWords)
            if (contains(line, b.word))
                clear->clearFlags |= b.flag;
        if (clear->clearFlags == 0)
            throw std::runtime_error("ClearBuffer unknown buffer(s): " + line);
        return true;
    }
    throw std::runtime_error("ClearBuffer unknown token: " + line);
}
