#pragma once

#include "platform/Audio.h"

#include <cstdint>

// The channel position in bytes of a show time: frequency × seconds sample
// frames, two bytes a value unless 8-bit, two values a frame unless mono.
// Times before the start give 0 and times past the sample's end its length.
uint64_t musicBytePosition(const platform::AudioSampleInfo& info, float seconds);
