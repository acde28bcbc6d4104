// Registries filled by files whose names all share one library hash, beside
// their floors, the same files of ordinary names of the same length and
// layout: a shader script, a mesh file and a LightWave object of one
// shader, triangle or surface per name. The ratio of the two is what the
// crafted names cost beyond their count. And a script of vertex programs
// beside its floor, the same lines through the bare line reader.
#include "ScriptFloor.h"
#include "app/Extensions.h"
#include "mesh/LwoLoader.h"
#include "mesh/Mesh.h"
#include "mesh/MshLoader.h"
#include "names/CollidingNames.h"
#include "names/NamedFiles.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"

#include <bzlib.h>

#include <string>
#include <vector>

namespace {

enum Names { CRAFTED, ORDINARY };

// 2^pairs names, those of one library hash or ordinary ones.
std::vector<std::string> namesOf(Names names, int pairs)
{
    colliding::Layout layout;
    layout.pairs = pairs;
    const std::size_t count = std::size_t(1) << pairs;
    return names == CRAFTED ? colliding::collidingNames(layout, count) : colliding::ordinaryNames(layout, count);
}

std::string bzip2Of(const std::string& bytes)
{
    std::string out(bytes.size() + bytes.size() / 100 + 600, '\0');
    unsigned length = unsigned(out.size());
    if (BZ2_bzBuffToBuffCompress(&out[0], &length, const_cast<char*>(bytes.data()), unsigned(bytes.size()), 9, 0, 0)
        != BZ_OK)
        return std::string();
    out.resize(length);
    return out;
}

void shaderScript(benchmark::State& state, Names names)
{
    const std::vector<std::string> list = namesOf(names, int(state.range(0)));
    Script script = scriptOf(named::shaderScript(list));
    ScriptStream stream(script);
    for (auto _ : state) {
        ShaderLoader loader;
        benchmark::DoNotOptimize(loader.parse(stream.fromStart()));
        ShaderMgr::instance->clear();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

template <class Loader>
void meshOf(benchmark::State& state, const std::string& file, std::size_t names)
{
    for (auto _ : state) {
        {
            Mesh mesh;
            Loader loader;
            benchmark::DoNotOptimize(loader.loadFromMemory(file.data(), file.size(), &mesh));
        }
        ShaderMgr::instance->clear();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names));
}

void meshFile(benchmark::State& state, Names names)
{
    const std::vector<std::string> list = namesOf(names, int(state.range(0)));
    meshOf<MshLoader>(state, bzip2Of(named::meshLayout(list)), list.size());
}

void surfaceObject(benchmark::State& state, Names names)
{
    const std::vector<std::string> list = namesOf(names, int(state.range(0)));
    meshOf<LwoLoader>(state, named::surfaceObject(list), list.size());
}

Script programScript(int programs)
{
    std::vector<std::string> names;
    for (int i = 0; i < programs; ++i)
        names.push_back("program" + std::to_string(i));
    return scriptOf(named::vertexProgramScript(names));
}

// Programs are stored, never compiled: the flag is raised for the read
// only, and the texts are dropped without the driver.
void BM_NameTablesVertexPrograms(benchmark::State& state)
{
    Script script = programScript(int(state.range(0)));
    ScriptStream stream(script);
    const auto had = GL_ARB_vertex_program_Flag;
    for (auto _ : state) {
        GL_ARB_vertex_program_Flag = true;
        ShaderLoader loader;
        benchmark::DoNotOptimize(loader.parse(stream.fromStart()));
        GL_ARB_vertex_program_Flag = false;
        ShaderMgr::instance->vertexPrograms.clear();
    }
    GL_ARB_vertex_program_Flag = had;
    state.SetItemsProcessed(state.iterations() * script.lines);
}

void BM_NameTablesVertexProgramsFloor(benchmark::State& state)
{
    readLinesFloor(state, programScript(int(state.range(0))));
}

void BM_NameTablesShaderScriptCrafted(benchmark::State& state) { shaderScript(state, CRAFTED); }
void BM_NameTablesShaderScriptFloor(benchmark::State& state) { shaderScript(state, ORDINARY); }
void BM_NameTablesMeshFileCrafted(benchmark::State& state) { meshFile(state, CRAFTED); }
void BM_NameTablesMeshFileFloor(benchmark::State& state) { meshFile(state, ORDINARY); }
void BM_NameTablesLightWaveCrafted(benchmark::State& state) { surfaceObject(state, CRAFTED); }
void BM_NameTablesLightWaveFloor(benchmark::State& state) { surfaceObject(state, ORDINARY); }

// Arguments: 2^n names.
BENCHMARK(BM_NameTablesShaderScriptCrafted)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameTablesShaderScriptFloor)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameTablesMeshFileCrafted)->Arg(14)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameTablesMeshFileFloor)->Arg(14)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameTablesLightWaveCrafted)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameTablesLightWaveFloor)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameTablesVertexPrograms)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameTablesVertexProgramsFloor)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
