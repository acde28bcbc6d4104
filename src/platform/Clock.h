#pragma once

#include <cstdint>

// The high-resolution counter.
namespace platform {

uint64_t performanceCounter();
uint64_t performanceFrequency();

} // namespace platform
