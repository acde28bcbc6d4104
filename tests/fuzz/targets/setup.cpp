// The show's "setup.ini".
#include "FuzzTarget.h"

#include "demo/SetupFile.h"

#include <sstream>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetupFile setup;
    std::istringstream in(fuzz::text(data, size));
    try {
        // A line past the length limit throws runtime_error, which ends the run.
        setup.parse(in);
    } catch (const std::runtime_error&) {
        // A line past the length limit.
        return 0;
    }
    // This runs even when no credits line was read, so the empty string is covered too.
    SetupFile::expandLineBreaks(setup.credits);
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    // The second seed uses CRLF line ends, quotes inside a quoted title, a comment after a value
    // and a quote that is never closed.
    return {
        "Title \"Demo\"\nCredits \"code\\nmusic\\n\"\nMusic \"data\\music\\demo.wav\"\nArchive \"demo.zip\"\n",
        "; comment\r\nTitle \"a \"quoted\" b\" ; x\r\nMusic \"\r\n",
    };
}
