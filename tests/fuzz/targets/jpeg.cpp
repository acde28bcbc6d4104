// JPEG pictures from memory, as 2-D and 1-D images.
#include "FuzzTarget.h"
#include "ImageFixtures.h"

#include "render/JpegReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JpegReader reader;
    fuzz::readPicture(reader, data, size);
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    return {
        fixtures::str(fixtures::jpeg(8, 8, fixtures::pattern(8, 8))),
        fixtures::str(fixtures::jpeg(17, 3, fixtures::pattern(17, 3), 50)),
    };
}
