#pragma once

#include <functional>

// Runs `work` in a forked child and gives how far the child's peak virtual
// size rose above its size before the work, in KiB: what the work mapped at
// its height, whether or not it touched or freed it. -1 when the child
// could not run or did not end normally.
long peakGrowthKiB(const std::function<void()>& work);

// False under AddressSanitizer, whose allocator holds freed blocks back and
// pads every block: heights measured there are not the program's.
constexpr bool peakMemoryIsTheProgramsOwn()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}
