/*
 * Loads one envelope block and treats a runtime_error from the loader as a failed load. The key's
 * closing line is consumed even after such a failure.
 */
#include "effects/EffectEnvelope.h"

#include "anim/Envelope.h"
#include "core/ScriptReader.h"

#include <memory>
#include <stdexcept>

Envelope* readEffectEnvelope(std::istream& in)
{
    auto envelope = std::make_unique<Envelope>();
    bool loaded;
    try {
        loaded = envelope->load(in);
    } catch (const std::runtime_error&) {
        loaded = false;
    }
    ScriptReader::readLine(in); // the "}" of the key's block
    return loaded ? envelope.release() : nullptr;
}
