// Loading a generated shader script against its floor, reading the same
// bytes line by line with the bare line reader: the ratio of the two
// per-line rates is what the keyword tests and the registries cost.
// No GL work: no images, no render targets, programs are only stored.
#include "ScriptFloor.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"

#include <sstream>
#include <string>

namespace {

Script makeScript(int blocks)
{
    std::ostringstream out;
    for (int i = 0; i < blocks; ++i) {
        switch (i % 4) {
        case 0:
            out << "Shader {\n\tName \"Shader" << i << "\"\n\tLighting no\n"
                << "\tBlend {\n\t\tEnable yes\n\t\tSrc SRC_ALPHA\n\t\tDst ONE_MINUS_SRC_ALPHA\n\t}\n"
                << "\tAlpha {\n\t\tEnable yes\n\t\tFunction GREATER\n\t\tReference 0.5\n\t}\n}\n";
            break;
        case 1:
            out << "Shader {\n\tName \"Lit" << i << "\"\n\tInfo a lit material\n"
                << "\tMaterial {\n\t\tEnable yes\n\t\tAmbient 0.2 0.2 0.2 1\n\t\tDiffuse 1 0.5 0.25 1\n"
                << "\t\tShininess 16\n\t}\n\tCull {\n\t\tEnable yes\n\t}\n\tZBuffer {\n\t\tWrite no\n\t}\n}\n";
            break;
        case 2:
            out << "Program {\n\tType FRAGMENT\n\tName \"p" << i << "\"\n\t!!ARBfp1.0\n"
                << "TEMP t;\nMOV t, fragment.color;\nMUL result.color, t, {0.5, 0.5, 0.5, 1.0};\nEND\n}\n";
            break;
        default:
            out << "; a depth map without a size registers nothing\nDepthMap {\n\tName \"d" << i << "\"\n}\n";
            break;
        }
    }
    return scriptOf(out.str());
}

void BM_ShaderScriptLoad(benchmark::State& state)
{
    Script script = makeScript(static_cast<int>(state.range(0)));
    ScriptStream stream(script);
    for (auto _ : state) {
        ShaderLoader loader;
        benchmark::DoNotOptimize(loader.parse(stream.fromStart()));
        state.PauseTiming();
        ShaderMgr::instance->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * script.lines);
}

// The floor: the same bytes through the line reader alone.
void BM_ShaderScriptReadLines(benchmark::State& state)
{
    readLinesFloor(state, makeScript(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_ShaderScriptLoad)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaderScriptReadLines)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
