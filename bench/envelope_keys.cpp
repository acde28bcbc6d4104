// Reading an envelope block of many keys against its floor, the same lines
// read and their ten numbers scanned into a key that is thrown away: the
// ratio is what placing the keys costs, and it stays flat as the keys grow
// when each key is placed in constant time.
#include "ScriptFloor.h"
#include "anim/Envelope.h"
#include "anim/EnvelopeKey.h"
#include "core/LineScan.h"

#include <sstream>
#include <string>

namespace {

enum Times { AT_ONE_TIME, RISING };

Script envelopeBlock(Times times, int keys)
{
    std::ostringstream out;
    out << "{ Envelope\n" << keys << '\n';
    for (int i = 0; i < keys; ++i)
        out << "Key " << i % 7 << ' ' << (times == AT_ONE_TIME ? 1.0f : 0.25f * i) << " 3 0 0 0 0 0 0 0\n";
    out << "Behaviors 1 1\n}\n";
    return scriptOf(out.str());
}

void readBlock(benchmark::State& state, Times times)
{
    const int keys = static_cast<int>(state.range(0));
    Script script = envelopeBlock(times, keys);
    ScriptStream stream(script);
    for (auto _ : state) {
        Envelope envelope;
        benchmark::DoNotOptimize(envelope.load(stream.fromStart()));
    }
    state.SetItemsProcessed(state.iterations() * keys);
}

// The floor: the block's lines read and each key line scanned.
void scanLines(benchmark::State& state, Times times)
{
    const int keys = static_cast<int>(state.range(0));
    Script script = envelopeBlock(times, keys);
    ScriptStream stream(script);
    for (auto _ : state) {
        std::istream& in = stream.fromStart();
        while (in.good()) {
            std::string line = ScriptReader::readLine(in);
            EnvelopeKey key;
            scanLine(line, "%*s %f %f %hu %f %f %f %f %f %f %f", &key.value, &key.time, &key.shape, &key.tension,
                     &key.continuity, &key.bias, &key.param[0], &key.param[1], &key.param[2], &key.param[3]);
            benchmark::DoNotOptimize(key);
        }
    }
    state.SetItemsProcessed(state.iterations() * keys);
}

void BM_EnvelopeReadKeysAtOneTime(benchmark::State& state) { readBlock(state, AT_ONE_TIME); }
void BM_EnvelopeScanKeysAtOneTimeFloor(benchmark::State& state) { scanLines(state, AT_ONE_TIME); }
void BM_EnvelopeReadKeysRising(benchmark::State& state) { readBlock(state, RISING); }
void BM_EnvelopeScanKeysRisingFloor(benchmark::State& state) { scanLines(state, RISING); }

BENCHMARK(BM_EnvelopeReadKeysAtOneTime)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeScanKeysAtOneTimeFloor)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeReadKeysRising)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeScanKeysRisingFloor)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
