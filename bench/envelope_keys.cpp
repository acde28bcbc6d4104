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

enum Times { AT_ONE_TIME, RISING, ZIGZAG };

// Zigzag: low and high times in turn, closing in on the middle.
float keyTime(Times times, int i, int keys)
{
    switch (times) {
    case AT_ONE_TIME:
        return 1.0f;
    case RISING:
        return 0.25f * i;
    case ZIGZAG:
        return 0.25f * (i % 2 ? keys - i / 2 : i / 2);
    }
    return 0.0f;
}

Script envelopeBlock(Times times, int keys)
{
    std::ostringstream out;
    out << "{ Envelope\n" << keys << '\n';
    for (int i = 0; i < keys; ++i)
        out << "Key " << i % 7 << ' ' << keyTime(times, i, keys) << " 3 0 0 0 0 0 0 0\n";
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

void BM_EnvelopeReadKeysZigzag(benchmark::State& state) { readBlock(state, ZIGZAG); }
void BM_EnvelopeScanKeysZigzagFloor(benchmark::State& state) { scanLines(state, ZIGZAG); }

BENCHMARK(BM_EnvelopeReadKeysAtOneTime)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeScanKeysAtOneTimeFloor)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeReadKeysRising)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeScanKeysRisingFloor)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeReadKeysZigzag)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeScanKeysZigzagFloor)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
