/*
 * Wraps an envelope's "{ Envelope" block in the block of a script key: reading turns a false load
 * or a thrown std::runtime_error into null, and the key-block reader also skips past the key's
 * closing line and hands the caller a raw pointer.
 */
#include "anim/EnvelopeBlock.h"

#include "anim/Envelope.h"
#include "core/ScriptReader.h"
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

Envelope* readEnvelopeKeyBlock(std::istream& in)
{
    std::unique_ptr<Envelope> envelope = readEnvelopeBlock(in);
    if (!envelope)
        return nullptr;
    ScriptReader::skipBlock(in); // the rest of the key's block
    return envelope.release();
}

bool writeEnvelopeBlock(std::ostream& out, const char* key, const Envelope& envelope, int keyIndent,
    int envelopeIndent)
{
    writeIndent(out, keyIndent);
    out << key << " {\n";
    // A failed envelope write returns false before the key's closing "}" is written.
    if (!envelope.write(out, envelopeIndent))
        return false;
    writeIndent(out, keyIndent);
    out << "}\n";
    return true;
}
