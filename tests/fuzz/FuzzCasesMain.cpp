// Runs a fuzz target's seeds and every kept case through its entry point;
// files in a subfolder (cases found before their mend lands) are not run;
// with --write-seeds DIR, writes the seeds there instead (the fuzzer's
// starting corpus).
#include "FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
void run(const std::string& bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}

int main(int argc, char** argv)
{
    std::vector<std::string> seeds = fuzzSeeds();
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        fs::create_directories(argv[2]);
        for (size_t i = 0; i < seeds.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "seed-%03zu", i);
            std::ofstream(fs::path(argv[2]) / name, std::ios::binary)
                .write(seeds[i].data(), seeds[i].size());
        }
        std::printf("%zu seeds written to %s\n", seeds.size(), argv[2]);
        return 0;
    }
    for (const std::string& seed : seeds)
        run(seed);
    std::vector<fs::path> cases;
    for (int i = 1; i < argc; ++i) {
        fs::path path = argv[i];
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::directory_iterator(path))
                if (entry.is_regular_file())
                    cases.push_back(entry.path());
        } else if (fs::exists(path)) {
            cases.push_back(path);
        }
    }
    std::sort(cases.begin(), cases.end());
    for (const fs::path& path : cases) {
        std::printf("case %s\n", path.filename().c_str());
        std::fflush(stdout);
        run(readAll(path));
    }
    std::printf("%zu seeds and %zu cases ran\n", seeds.size(), cases.size());
    return 0;
}
