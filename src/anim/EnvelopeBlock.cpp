#include "anim/EnvelopeBlock.h"

#include "anim/Envelope.h"
#include "core/WriteIndent.h"

#include <stdexcept>

std::unique_ptr<Envelope> readEnvelopeBlock(std::istream& in)
{
    auto envelope = std::make_unique<Envelope>();
    bool loaded;
    try {
        loaded = envelope->load(in);
    } catch (const std::runtime_error&) {
        loaded = false;
    }
    if (!loaded)
        envelope.reset();
    return envelope;
}

bool writeEnvelopeBlock(std::ostream& out, const char* key, const Envelope& envelope, int keyIndent,
    int envelopeIndent)
{
    writeIndent(out, keyIndent);
    out << key << " {\n";
    if (!envelope.write(out, envelopeIndent))
        return false;
    writeIndent(out, keyIndent);
    out << "}\n";
    return true;
}
