// The "Keyframer {" block of the track keyframer: read, evaluated before,
// at and after its keys, cloned, written and read back.
#include "FuzzTarget.h"

#include "anim/TrackKeyframer.h"

#include <memory>
#include <sstream>
#include <stdexcept>

namespace {
// Ten times are used, reaching from well before to far past the 0-4 key range of the seeds.
void evaluateAround(Keyframer& keyframer)
{
    for (float t : {-100.0f, -0.5f, 0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 1e6f})
        keyframer.evaluate(t);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TrackKeyframer keyframer;
    std::istringstream in(fuzz::text(data, size));
    try {
        // A false return from load ends the run, just as an exception does.
        if (!keyframer.load(in))
            return 0;
    } catch (const std::runtime_error&) {
        // A line past the length limit.
        return 0;
    }
    evaluateAround(keyframer);
    // clone hands back a new keyframer, held here so it is freed. The copy is evaluated both
    // before and after prepare.
    std::unique_ptr<Keyframer> copy(keyframer.clone());
    evaluateAround(*copy);
    copy->prepare();
    evaluateAround(*copy);
    std::ostringstream out;
    keyframer.write(out);
    std::istringstream written(out.str());
    // The written text starts with the keyframer's opening line, while load expects to begin
    // inside the block. The line is read off here and not used.
    std::string opening = ScriptReader::readLine(written);
    TrackKeyframer reread;
    if (reread.load(written))
        evaluateAround(reread);
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    // There are three seeds: linear translation with scale and visibility tracks; a five-key
    // translation with an HPR rotation; and Hermite translation with a rotation whose NumKeys line
    // has a trailing word.
    return {
        "Translate {\nType \"Linear\"\nNumKeys 2\nKey 0 0 0 0\nKey 1 1 2 3\n}\n"
        "Scale {\nNumKeys 2\nKey 0 1\nKey 2 3\n}\nVisible {\nNumKeys 2\nKey 0.5\nKey 1.5\n}\n}\n",
        "Translate {\nNumKeys 5\nKey 0 0 0 0\nKey 1 1 0 0\nKey 2 1 1 0\nKey 3 0 1 0\nKey 4 0 0 0\n}\n"
        "Rotate {\nType \"HPR\"\nNumKeys 2\nKey 0 0 0 0\nKey 1 90 45 10\n}\n}\n",
        "Translate {\nType \"Hermite\"\nNumKeys 3\nKey 0 0 0 0\nKey 1 1 1 1\nKey 2 0 2 0\n}\n"
        "Rotate {\nNumKeys 2 keys\nKey 0 0 1 0 0\nKey 1 0 1 0 90\n}\n}\n",
    };
}
