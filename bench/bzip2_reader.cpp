// Reading a bzip2 mesh file through CompressedFileReader, beside the bare
// bzip2 library reading the same file, so the reader's cost shows as a ratio.
#include "core/CompressedFileReader.h"
#include "core/CompressedFileWriter.h"

#include <benchmark/benchmark.h>

#include <bzlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// FILE_BYTES is the uncompressed size of the test file (8 MiB); both benches abort unless one pass
// reads back exactly this many bytes, and SetBytesProcessed credits this count per iteration.
constexpr std::size_t FILE_BYTES = 8 * 1024 * 1024;
// Both readers ask for the same 64 KiB per read call into a buffer of this size, so the chunking
// does not differ between the two.
constexpr int CHUNK = 64 * 1024;

// Mesh-like bytes: small floats and indices, compressible but not trivially.
std::string meshBytes()
{
    std::string s;
    s.reserve(FILE_BYTES);
    // A fixed seed for this linear congruential generator gives the same bytes on every run.
    unsigned state = 2024;
    while (s.size() < FILE_BYTES) {
        state = state * 1103515245u + 12345u;
        // Taking bits 16..23 gives 0..255, and dividing by 16 gives one of 256 values from 0 to
        // 15.9375, so the floats repeat often.
        float value = static_cast<float>((state >> 16) & 0xff) / 16.0f;
        s.append(reinterpret_cast<const char*>(&value), sizeof value);
        // The index is the byte count over 64, so it rises by one every 10 or 11 six-byte records,
        // giving short repeated runs.
        unsigned short index = static_cast<unsigned short>(s.size() / 64);
        s.append(reinterpret_cast<const char*>(&index), sizeof index);
    }
    // Records are 6 bytes and 8388608 is not a multiple of 6: the loop stops at 1398102 records
    // (8388612 bytes), and this trims the 4 extra.
    s.resize(FILE_BYTES);
    return s;
}

// Written once per run, removed at exit.
const std::string& benchFile()
{
    static const std::string path = [] {
        // The process id in the name keeps concurrent runs from writing the same file.
        std::string p = "bench_bzip2_reader_" + std::to_string(::getpid()) + ".bz2";
        CompressedFileWriter writer;
        std::string bytes = meshBytes();
        if (!writer.open(p, true) || writer.write(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
            std::abort();
        writer.close();
        // atexit takes a function without captures, so the path is copied into a static the lambda
        // can reach.
        static const std::string removed = p;
        std::atexit([] { std::remove(removed.c_str()); });
        return p;
    }();
    return path;
}

void BM_CompressedFileReader(benchmark::State& state)
{
    const std::string& path = benchFile();
    std::vector<char> buffer(CHUNK);
    for (auto _ : state) {
        // The reader is made and opened inside the loop, so opening is timed along with the
        // decompression.
        CompressedFileReader reader;
        if (!reader.open(path, true))
            std::abort();
        std::size_t total = 0;
        int n;
        while ((n = reader.read(buffer.data(), CHUNK)) > 0)
            total += static_cast<std::size_t>(n);
        reader.close();
        if (total != FILE_BYTES)
            std::abort();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_BYTES));
}

// The floor: the bzip2 library's own reader on the same file.
void BM_Bzip2ReadFloor(benchmark::State& state)
{
    const std::string& path = benchFile();
    std::vector<char> buffer(CHUNK);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        int error = BZ_OK;
        BZFILE* bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
        std::size_t total = 0;
        // At the end of the stream BZ2_bzRead sets BZ_STREAM_END and still returns the last bytes,
        // so n is added before the loop test ends it.
        while (error == BZ_OK) {
            int n = BZ2_bzRead(&error, bz, buffer.data(), CHUNK);
            total += static_cast<std::size_t>(n);
        }
        BZ2_bzReadClose(&error, bz);
        std::fclose(file);
        if (total != FILE_BYTES)
            std::abort();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_BYTES));
}

} // namespace

BENCHMARK(BM_CompressedFileReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bzip2ReadFloor)->Unit(benchmark::kMillisecond);
