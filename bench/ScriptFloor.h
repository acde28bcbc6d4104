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

// The script's bytes as one stream, read again from its start each time.
// A stream made per iteration would copy the text, and the free of that
// copy would gather up the chunks the loaders' untimed teardown freed inside
// the timing.
class ScriptStream {
public:
    explicit ScriptStream(const Script& script) : in(script.text) {}
    std::istream& fromStart()
    {
        in.clear();
        in.seekg(0);
        return in;
    }

private:
    std::istringstream in;
};

inline void readLinesFloor(benchmark::State& state, const Script& script)
{
    ScriptStream stream(script);
    for (auto _ : state) {
        std::istream& in = stream.fromStart();
        while (in.good())
            benchmark::DoNotOptimize(ScriptReader::readLine(in));
    }
    state.SetItemsProcessed(state.iterations() * script.lines);
}
