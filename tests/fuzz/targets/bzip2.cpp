// bzip2 files: read line by line through the input stream and in chunks
// through the compressed-file reader.
#include "FuzzTarget.h"

#include "core/Bzip2InputStream.h"

#include "CompressedFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzz::writeFile("fuzz.bz2", fuzz::text(data, size));
    Bzip2InputStream in(path);
    fuzz::readCompressed(in, path, true);
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    return fuzz::compressedSeeds(true);
}
