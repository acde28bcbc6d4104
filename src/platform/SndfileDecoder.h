#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Whole-sound decoding with libsndfile. The frames are kept interleaved in
// native byte order: 8-bit signed values when the source is 8-bit PCM,
// 16-bit signed values otherwise. Sources with more than two channels keep
// their first two.
namespace platform {

struct DecodedSound {
    std::vector<uint8_t> data;  // frames * channels * bytesPerValue bytes
    uint32_t frequency = 0;     // frames per second
    uint32_t channels = 0;      // 1 or 2
    uint32_t bytesPerValue = 0; // 1 or 2

    uint32_t frameBytes() const { return channels * bytesPerValue; }
    uint64_t frames() const { return frameBytes() ? data.size() / frameBytes() : 0; }
};

// False, with the sound left empty, when the bytes are not a sound file the
// library reads, are damaged or cut short, hold no frames, or decode to more
// than 4 GiB.
bool decodeSound(const void* data, size_t length, DecodedSound& sound);
bool decodeSoundFile(const char* path, DecodedSound& sound);

} // namespace platform
