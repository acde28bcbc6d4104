// gzip files: read line by line through the input stream and in chunks
// through the compressed-file reader.
#include "FuzzTarget.h"

#include "core/GzipInputStream.h"

#include "CompressedFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzz::writeFile("fuzz.gz", fuzz::text(data, size));
    GzipInputStream in(path);
    fuzz::readCompressed(in, path, false);
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    return fuzz::compressedSeeds(false);
}
