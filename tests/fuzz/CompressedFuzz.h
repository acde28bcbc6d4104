#pragma once

#include <istream>
#include <string>
#include <vector>

// What the gzip and bzip2 targets share.
namespace fuzz {

// Reads the stream line by line to its end, then the same file in chunks
// through CompressedFileReader.
void readCompressed(std::istream& in, const std::string& path, bool useBzip2);

// Small script texts compressed with CompressedFileWriter.
std::vector<std::string> compressedSeeds(bool useBzip2);

} // namespace fuzz
