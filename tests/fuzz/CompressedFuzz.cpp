/*
 * Supports the gzip and bzip2 fuzz targets. readCompressed first reads the input stream through
 * ScriptReader and swallows the runtime_error an over-long line raises. It then opens the file
 * named by path with CompressedFileReader and drains it in 512-byte chunks. compressedSeeds
 * compresses two script texts, one with a 3000-character line, into a scratch file through
 * CompressedFileWriter and returns the file's bytes.
 */
#include "CompressedFuzz.h"

#include "core/CompressedFileReader.h"
#include "core/CompressedFileWriter.h"
#include "core/ScriptReader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fuzz {

void readCompressed(std::istream& in, const std::string& path, bool useBzip2)
{
    // A line past the length limit is refused with a runtime_error.
    try {
        while (in.good())
            ScriptReader::readLine(in);
    } catch (const std::runtime_error&) {
    }
    CompressedFileReader reader;
    // A file that cannot be opened as the chosen format just ends the run.
    if (!reader.open(path, useBzip2))
        return;
    char buffer[512];
    // Reading goes on until read returns 0 or less.
    while (reader.read(buffer, sizeof buffer) > 0) {
    }
}

std::vector<std::string> compressedSeeds(bool useBzip2)
{
    const std::string texts[] = {
        "Shader {\n\tName \"plain\"\n}\n",
        std::string(3000, 'x') + "\n; comment\nInclude \"data\\shader\\other.shader\"\n",
    };
    std::vector<std::string> seeds;
    for (const std::string& text : texts) {
        {
            CompressedFileWriter writer;
            writer.open("seed.compressed", useBzip2);
            writer.write(text.data(), static_cast<int>(text.size()));
            writer.close();
        }
        std::ifstream in("seed.compressed", std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The scratch file is removed once every seed is read.
    std::remove("seed.compressed");
    return seeds;
}

} // namespace fuzz
