/*
 * Builds ClearBuffer effects for "ClearBuffer" blocks, ORing into clearFlags the flag of each
 * buffer word a "Clear" line contains.
 */
#include "effects/ClearBufferLoader.h"

#include "effects/ClearBuffer.h"

#include <stdexcept>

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
        // Any listed word found anywhere in the line adds its flag; later Clear lines add to
        // earlier ones.
        for (const BufferWord& b : bufferWords)
            if (contains(line, b.word))
                clear->clearFlags |= b.flag;
        // Only the running total is checked, so a line naming no buffer passes once an earlier
        // line has set a flag.
        if (clear->clearFlags == 0)
            throw std::runtime_error("ClearBuffer unknown buffer(s): " + line);
        return true;
    }
    throw std::runtime_error("ClearBuffer unknown token: " + line);
}
