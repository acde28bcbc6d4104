#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 16-bit PCM WAV file of interleaved samples; false when it cannot be written.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate);
