#pragma once

#include <cstdint>
#include <vector>

// The show's music, synthesised: 96 bars at 120 beats per minute (192
// seconds) in A minor, with a pad, a bass line, an arpeggio, a lead and
// drums from noise. The same samples every run.
constexpr int MUSIC_RATE = 44100;
constexpr int MUSIC_CHANNELS = 2;
constexpr int MUSIC_BARS = 96;
constexpr double MUSIC_BAR_SECONDS = 2.0;

// Interleaved 16-bit stereo samples.
std::vector<int16_t> synthesiseMusic();
