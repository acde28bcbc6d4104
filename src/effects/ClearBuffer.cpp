#include "effects/ClearBuffer.h"

#include "core/WriteIndent.h"
#include "effects/EffectType.h"

#include <GL/gl.h>

namespace {
struct FlagWord {
    int flag;
    GLbitfield bit;
    const char* word;
};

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
    for (const FlagWord& f : flagWords)
        if (clearFlags & f.flag)
            mask |= f.bit;
    return mask;
}

void ClearBuffer::render()
{
    GLbitfield mask = glMask();
    if (mask)
        glClear(mask);
}

bool ClearBuffer::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "ClearBuffer {\n";
    if (!Effect::write(out, indent))
        return false;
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
