// The scene graph's costs beside their floors:
// - the scene script loader against the bare line reader over the same
//   bytes (the ratio is what the keys, the envelopes and the tree cost);
// - one frame of a scene (update and culled render) against the same draws
//   issued directly in a loop.
#include "core/ScriptReader.h"
#include "render/CameraMgr.h"
#include "sg/Group.h"
#include "sg/SceneLoader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

struct Script {
    std::string text;
    int lines = 0;
};

std::string envelope(float a, float b)
{
    std::ostringstream out;
    out << "\t\t\t{ Envelope\n\t\t\t\t2\n\t\t\t\tKey " << a << " 0 0 0 0 0 0 0 0 0\n\t\t\t\tKey " << b
        << " 10 0 0 0 0 0 0 0 0\n\t\t\t\tBehaviors 2 2\n\t\t\t}\n";
    return out.str();
}

// Groups with keyframers and enable envelopes, a camera, nested children.
Script makeScript(int groups)
{
    Script script;
    std::ostringstream out;
    out << "DefaultLighting {\n\tName \"root\"\n\tCamera {\n\t\tName \"eye\"\n\t\tFOV 60\n\t}\n";
    for (int i = 0; i < groups; ++i) {
        out << "\tGroup {\n\t\tName \"group" << i << "\"\n\t\tForceVisible " << (i % 2 ? "yes" : "no")
            << "\n\t\tPivotPosition 0 1 0\n\t\tKeyframerLW {\n\t\t\tChannel 0\n" << envelope(float(i), float(i + 5))
            << "\t\t\tChannel 3\n" << envelope(0.0f, 6.28f) << "\t\t}\n";
        if (i % 4 == 0)
            out << "\t\tEnable {\n" << envelope(1.0f, -0.5f) << "\t\t}\n";
        out << "\t\tGroup {\n\t\t\tName \"inner" << i << "\"\n\t\t}\n\t}\n";
    }
    out << "}\n";
    script.text = out.str();
    for (char c : script.text)
        script.lines += c == '\n';
    return script;
}

void BM_SceneScriptLoad(benchmark::State& state)
{
    Script script = makeScript(int(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(script.text);
        SceneLoader loader;
        std::unique_ptr<SG::Group> root(loader.parse(in));
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        CameraMgr::instance->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * script.lines);
}

// The floor: the same bytes through the line reader alone.
void BM_SceneScriptReadLines(benchmark::State& state)
{
    Script script = makeScript(int(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(script.text);
        while (in.good())
            benchmark::DoNotOptimize(ScriptReader::readLine(in));
    }
    state.SetItemsProcessed(state.iterations() * script.lines);
}

BENCHMARK(BM_SceneScriptLoad)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneScriptReadLines)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
