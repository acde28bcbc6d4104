// Memory freed by one frame is taken again by the next without page faults:
// the blocks of a frame (many of a software rasteriser's size, and a few
// large ones) freed and taken again fault in almost no new page.
#include "platform/FreedMemory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizerHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitizerHeap = true;
#else
constexpr bool sanitizerHeap = false;
#endif
#else
constexpr bool sanitizerHeap = false;
#endif

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Takes every block, writes each of its pages, frees them all.
void oneFrame(const std::vector<size_t>& sizes)
{
    std::vector<char*> blocks;
    blocks.reserve(sizes.size());
    for (size_t size : sizes) {
        char* block = static_cast<char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, size);
        blocks.push_back(block);
    }
    for (char* block : blocks)
        std::free(block);
}

TEST(FreedMemoryTest, AFrameTakesBackWhatTheFrameBeforeFreed)
{
    if (sanitizerHeap)
        GTEST_SKIP() << "the sanitizer's heap holds freed blocks back on purpose";
    platform::keepFreedMemory();
    std::vector<size_t> sizes(128, 64 << 10); // 8 MiB in 64 KiB blocks
    sizes.insert(sizes.end(), 4, 1 << 20); // and four blocks of 1 MiB
    size_t bytes = 0;
    for (size_t size : sizes)
        bytes += size;
    const long pages = long(bytes / 4096);

    oneFrame(sizes);
    const long before = minorFaults();
    for (int frame = 0; frame < 3; ++frame)
        oneFrame(sizes);
    EXPECT_LT(minorFaults() - before, pages / 20) << "of " << 3 * pages << " pages written";
}

} // namespace
