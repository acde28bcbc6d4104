#pragma once

// What the script benches share: a generated script and the floor of
// reading its bytes line by line with the bare line reader.
#include "core/ScriptReader.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

struct Script {
    std::string text;
    int lines = 0;
};

inline Script scriptOf(const std::string& text)
{
    Script script;
    script.text = text;
    for (char c : text)
        script.lines += c == '\n';
    return script;
}

inline void readLinesFloor(benchmark::State& state, const Script& script)
{
    for (auto _ : state) {
        std::istringstream in(script.text);
        while (in.good())
            benchmark::DoNotOptimize(ScriptReader::readLine(in));
    }
    state.SetItemsProcessed(state.iterations() * script.lines);
}
