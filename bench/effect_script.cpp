// Loading a generated effect script against its floor, reading the same
// bytes line by line with the bare line reader: the ratio of the two
// per-line rates is what the keyword tests, the kinds' loaders and the
// timeline cost. No GL work: the effects are created, never initialised.
#include "ScriptFloor.h"
#include "effects/EffectMgr.h"
#include "effects/EffectScriptLoader.h"

#include <sstream>
#include <string>

namespace {

Script makeScript(int blocks)
{
    std::ostringstream out;
    for (int i = 0; i < blocks; ++i) {
        float start = float(i) * 0.5f;
        switch (i % 4) {
        case 0:
            out << "; every frame\nClearBuffer {\n\tName\t\"clear" << i << "\"\n\tStart\t" << start << "\n\tEnd\t"
                << start + 4 << "\n\tLayer\t-100\n\tClear\tCOLOR DEPTH\n}\n";
            break;
        case 1:
            out << "Flash {\n\tName\t\"flash" << i << "\"\n\tStart\t" << start << "\n\tEnd\t" << start + 2
                << "\n\tLayer\t80\n\tDrawMode\tADDITIVE\n\tColor\t1 1 0.9 1\n\tAlpha {\n\t\t{ Envelope\n\t\t\t3\n"
                << "\t\t\tKey 0.45 " << start << " 3\n\t\t\tKey 0 " << start + 0.25f << " 3\n\t\t\tKey 0 "
                << start + 2 << " 3\n\t\t\tBehaviors 2 2\n\t\t}\n\t}\n}\n";
            break;
        case 2:
            out << "ChangeViewport {\n\tName\t\"letterbox" << i << "\"\n\tStart\t" << start << "\n\tEnd\t"
                << start + 1 << "\n\tLayer\t-95\n\tViewport\t0 60 640 360\n}\n";
            break;
        default:
            out << "Invert {\n\tName\t\"invert" << i << "\"\n\tStart\t" << start << "\n\tEnd\t" << start + 3
                << "\n\tLayer\t30\n\tRect\t0 0 640 480\n}\n";
            break;
        }
    }
    return scriptOf(out.str());
}

void BM_EffectScriptLoad(benchmark::State& state)
{
    Script script = makeScript(static_cast<int>(state.range(0)));
    EffectScriptLoader loader;
    ScriptStream stream(script);
    for (auto _ : state) {
        bool ok = loader.parse(stream.fromStart());
        state.PauseTiming();
        if (!ok || EffectMgr::instance->getEnd() <= 0.0f) {
            state.SkipWithError("the script did not load");
            break;
        }
        EffectMgr::instance->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * script.lines);
}

// The floor: the same bytes through the line reader alone.
void BM_EffectScriptReadLines(benchmark::State& state)
{
    readLinesFloor(state, makeScript(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_EffectScriptLoad)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectScriptReadLines)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
