// Reading an envelope block of many keys against its floor, the same lines
// read and their ten numbers scanned into a key that is thrown away: the
// ratio is what placing the keys costs, and it stays flat as the keys grow
// when each key is placed in constant time. And an envelope read from many
// blocks of one key each, as a keyframer's channel may be, against the same
// keys read in one block.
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

// n rising keys, then n more: just before the last one, in one block each
// or all in the first block; or in one block each, each after the last.
enum Blocks { ONE_KEY_BLOCKS_BEFORE_THE_LAST, ONE_BLOCK, ONE_KEY_BLOCKS_AFTER_THE_LAST };

Script keysInBlocks(int n, Blocks blocks)
{
    std::ostringstream out;
    const auto key = [&](float time) { out << "Key 1 " << time << " 3 0 0 0 0 0 0 0\n"; };
    out << "{ Envelope\n" << (blocks == ONE_BLOCK ? 2 * n : n) << '\n';
    for (int i = 0; i < n; ++i)
        key(0.25f * i);
    for (int i = 0; i < n; ++i) {
        if (blocks != ONE_BLOCK)
            out << "}\n{ Envelope\n1\n";
        key(blocks == ONE_KEY_BLOCKS_AFTER_THE_LAST ? 0.25f * (n + i) : 0.25f * (n - 1) - 0.125f);
    }
    out << "}\n";
    return scriptOf(out.str());
}

void readBlocks(benchmark::State& state, Blocks blocks)
{
    const int n = static_cast<int>(state.range(0));
    Script script = keysInBlocks(n, blocks);
    ScriptStream stream(script);
    const int loads = blocks == ONE_BLOCK ? 1 : n + 1;
    for (auto _ : state) {
        Envelope envelope;
        std::istream& in = stream.fromStart();
        for (int b = 0; b < loads; ++b)
            benchmark::DoNotOptimize(envelope.load(in));
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

void BM_EnvelopeReadOneKeyBlocksBeforeTheLast(benchmark::State& state)
{
    readBlocks(state, ONE_KEY_BLOCKS_BEFORE_THE_LAST);
}
// Floors: the same keys in one block, and a script of the same size whose
// one-key blocks each go after the last key.
void BM_EnvelopeReadTheSameKeysInOneBlockFloor(benchmark::State& state) { readBlocks(state, ONE_BLOCK); }
void BM_EnvelopeReadOneKeyBlocksAfterTheLastFloor(benchmark::State& state)
{
    readBlocks(state, ONE_KEY_BLOCKS_AFTER_THE_LAST);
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
BENCHMARK(BM_EnvelopeReadOneKeyBlocksBeforeTheLast)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeReadTheSameKeysInOneBlockFloor)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeReadOneKeyBlocksAfterTheLastFloor)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
