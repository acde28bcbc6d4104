/*
 * Writes 16-bit PCM WAV files. The 44-byte RIFF header and the sample body are built as
 * little-endian byte strings and then written with a single fopen. Arguments and sizes are checked
 * before the file is opened, so a rejected call creates no file.
 */
#include "WavWriter.h"

#include <cstdio>

namespace {

// Appends the low 16 bits, low byte first; any higher bits are ignored.
void put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

} // namespace

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate)
{
    const uint64_t dataBytes = static_cast<uint64_t>(samples.size()) * 2;
    // The RIFF size field holds 36 plus the data size and must fit in 32 bits, hence the limit. A
    // rejected call returns false without printing a message.
    if (channels <= 0 || rate <= 0 || dataBytes > 0xffffffffu - 36)
        return false;
    std::string header = "RIFF";
    // The 36 covers the "WAVE" tag (4 bytes), the fmt chunk (8 plus 16) and the data chunk header
    // (8).
    put32(header, static_cast<uint32_t>(36 + dataBytes));
    header += "WAVEfmt ";
    put32(header, 16);
    put16(header, 1); // PCM
    put16(header, static_cast<uint32_t>(channels));
    put32(header, static_cast<uint32_t>(rate));
    // For example, 44100 Hz stereo gives 44100 times 2 times 2 = 176400 bytes per second.
    put32(header, static_cast<uint32_t>(rate * channels * 2)); // bytes per second
    put16(header, static_cast<uint32_t>(channels * 2));        // bytes per frame
    put16(header, 16);
    header += "data";
    put32(header, static_cast<uint32_t>(dataBytes));

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "showgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::string body;
    body.reserve(static_cast<size_t>(dataBytes));
    for (int16_t s : samples)
        put16(body, static_cast<uint16_t>(s)); // little-endian whatever the machine
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size()
        && std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // fclose runs even after a failed write, and a failing fclose also fails the call.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "showgen: error writing %s\n", path.c_str());
    return ok;
}
