// "{ Envelope" blocks, read into one envelope, evaluated around and between
// its keys, written and read back.
#include "FuzzTarget.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeKey.h"

#include <exception>
#include <sstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Envelope envelope;
    std::istringstream in(fuzz::text(data, size));
    // Every block the input holds, into the one envelope, as a keyframer's
    // channel reads them.
    try {
        // Blocks are loaded until the stream fails or one throws. Either way, the envelope is
        // evaluated with whatever keys it then holds.
        while (in.good())
            envelope.load(in);
    } catch (const std::exception&) {
    }
    // These are fixed times far before, around and far after the keys the seeds use.
    std::vector<float> times = {-1000.0f, -1.0f, 0.0f, 0.5f, 1.0f, 2.25f, 1000.0f};
    // Each key adds its own time and a time just after it. Starting from 7 fixed times, the loop
    // stops once 64 is reached, so at most 29 keys add times (7 + 2 × 29 = 65).
    for (const EnvelopeKey* key = envelope.first; key && times.size() < 64; key = key->next) {
        times.push_back(key->time);
        times.push_back(key->time + 0.01f);
    }
    for (float t : times)
        envelope.evaluate(t);
    std::ostringstream out;
    envelope.write(out, 1);
    Envelope copy;
    std::istringstream written(out.str());
    try {
        // The written text is read into a fresh envelope, and any exception is ignored like the
        // one above.
        copy.load(written);
    } catch (const std::exception&) {
    }
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    // The first four seeds vary the key values and behaviours. The last holds three blocks, so
    // several blocks load into one envelope.
    return {
        "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 10 1 3 0 0 0 0 0 0 0\nBehaviors 2 4\n}\n",
        "{ Envelope\n3\nKey 0 0 0 0.5 -0.5 0.2 0 0 0 0\nKey 1 1 1 0 0 0 1 -1 0 0\n"
        "Key 2 2 2 0 0 0 0.3 0.3 0 0\nBehaviors 3 5\n}\n",
        "{ Envelope\n3\nKey 0 0 5 0 0 0 0 0 0.3 1\nKey 1 2 5 0 0 0 -0.3 -1 0.3 1\n"
        "Key 2 0 4 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n",
        "{ Envelope\n1\nKey 5 0.5 6 0 0 0 0 0 0 0\nBehaviors 0 0\n}\n",
        "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 10 1 3 0 0 0 0 0 0 0\n}\n"
        "{ Envelope\n1\nKey 5 0.5 3 0 0 0 0 0 0 0\n}\n{ Envelope\n1\nKey 4 0.5 1 0 0 0 0 0 0 0\n}\n",
    };
}
