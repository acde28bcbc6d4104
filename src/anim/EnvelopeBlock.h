#pragma once

#include <istream>
#include <memory>
#include <ostream>

class Envelope;

// The envelope sub-block of a script key such as "Alpha {":
//     Alpha {
//         { Envelope
//         ...
//         }
//     }
// readEnvelopeBlock reads the "{ Envelope" block that follows the key line;
// null when it does not load (the envelope's error is caught, so that each
// caller reacts in its own way: throw, log or go on). The line that closes
// the key's block is left to the caller.
std::unique_ptr<Envelope> readEnvelopeBlock(std::istream& in);
// The envelope block, then the rest of the key's block up to its '}'; null
// when the envelope does not load. The caller owns the envelope.
Envelope* readEnvelopeKeyBlock(std::istream& in);

// Writes the key line "<key> {" and the closing "}" at keyIndent tabs, the
// envelope between them at envelopeIndent tabs.
bool writeEnvelopeBlock(std::ostream& out, const char* key, const Envelope& envelope, int keyIndent,
    int envelopeIndent);
