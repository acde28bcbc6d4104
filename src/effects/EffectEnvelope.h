#pragma once

#include <istream>

class Envelope;

// Reads the "{ Envelope" block after a key line such as "Alpha {", then
// drops the line that closes the key's block. The new envelope, or null
// when it did not load (the closing line is dropped all the same).
Envelope* readEffectEnvelope(std::istream& in);
