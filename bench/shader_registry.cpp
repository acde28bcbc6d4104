// The shader registry with many shaders of one name against its floor, the
// same count of shaders each of a name of its own: read from a script and
// cleared, or given back or removed one by one. The ratio of the two is what
// the namesakes cost beyond their count.
#include "ScriptFloor.h"
#include "render/Ref.h"
#include "render/Shader.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

enum Names { NAMESAKES, DISTINCT };

std::string nameOf(Names names, int i)
{
    return names == NAMESAKES ? std::string("s") : "s" + std::to_string(i);
}

Script shaderScript(Names names, int count)
{
    std::ostringstream out;
    for (int i = 0; i < count; ++i)
        out << "Shader {\nName \"" << nameOf(names, i) << "\"\n}\n";
    return scriptOf(out.str());
}

// The script read and the registry cleared.
void loadAndClear(benchmark::State& state, Names names)
{
    const int count = static_cast<int>(state.range(0));
    Script script = shaderScript(names, count);
    ScriptStream stream(script);
    for (auto _ : state) {
        ShaderLoader loader;
        benchmark::DoNotOptimize(loader.parse(stream.fromStart()));
        ShaderMgr::instance->clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Shaders registered untimed, then given back in the reverse order of the
// list, the last namesake first.
void releaseEach(benchmark::State& state, Names names)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<Shader*> shaders(size_t(count), nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i) {
            shaders[size_t(i)] = new Shader;
            shaders[size_t(i)]->setName(nameOf(names, i));
            ShaderMgr::instance->addShader(shaders[size_t(i)]);
        }
        state.ResumeTiming();
        for (int i = count - 1; i >= 0; --i) {
            Ref handle(shaders[size_t(i)]);
            ShaderMgr::instance->releaseShader(handle);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Shaders registered untimed, then removed by name in list order.
void removeEach(benchmark::State& state, Names names)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i) {
            auto* shader = new Shader;
            shader->setName(nameOf(names, i));
            ShaderMgr::instance->addShader(shader);
        }
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            delete ShaderMgr::instance->removeShader(nameOf(names, i));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ShaderRegistryNamesakesLoadClear(benchmark::State& state) { loadAndClear(state, NAMESAKES); }
void BM_ShaderRegistryDistinctLoadClear(benchmark::State& state) { loadAndClear(state, DISTINCT); }
void BM_ShaderRegistryNamesakesRelease(benchmark::State& state) { releaseEach(state, NAMESAKES); }
void BM_ShaderRegistryDistinctRelease(benchmark::State& state) { releaseEach(state, DISTINCT); }
void BM_ShaderRegistryNamesakesRemove(benchmark::State& state) { removeEach(state, NAMESAKES); }
void BM_ShaderRegistryDistinctRemove(benchmark::State& state) { removeEach(state, DISTINCT); }

BENCHMARK(BM_ShaderRegistryNamesakesLoadClear)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaderRegistryDistinctLoadClear)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaderRegistryNamesakesRelease)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaderRegistryDistinctRelease)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaderRegistryNamesakesRemove)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaderRegistryDistinctRemove)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

} // namespace
