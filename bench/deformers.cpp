// The deformers: each kind over a mesh of 10k, 100k and 400k vertices per
// frame, from the undeformed source into the mesh as the DeformMesh node
// runs them, beside the floor of copying the same positions. The counter
// ns/vertex should stay flat across the sizes (linear time).
#include "math/Noise.h"
#include "mesh/Mesh.h"
#include "sg/mesh/deformers/BendDeformer.h"
#include "sg/mesh/deformers/MeltDeformer.h"
#include "sg/mesh/deformers/PerlinDeformer.h"
#include "sg/mesh/deformers/SinWaveDeformer.h"
#include "sg/mesh/deformers/Taper1Deformer.h"
#include "sg/mesh/deformers/Taper2Deformer.h"
#include "sg/mesh/deformers/TwistDeformer.h"
#include "sg/mesh/deformers/VortexDeformer.h"
#include "sg/mesh/deformers/WaveDeformer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A grid of vertices over −1..1 in x and z, rising in y, with unit normals.
std::unique_ptr<Mesh> gridMesh(int count)
{
    auto mesh = std::make_unique<Mesh>();
    mesh->allocate(count, 1);
    int side = int(std::sqrt(double(count))) + 1;
    for (int i = 0; i < count; ++i) {
        Vertex v;
        v.position[0] = -1.0f + 2.0f * float(i % side) / float(side);
        v.position[1] = -1.0f + 2.0f * float(i) / float(count);
        v.position[2] = -1.0f + 2.0f * float(i / side) / float(side);
        v.normal[1] = 1.0f;
        mesh->addVertex(v);
    }
    return mesh;
}

void perVertex(benchmark::State& state)
{
    state.counters["ns/vertex"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)) / 1e9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: the positions copied from the source into the mesh.
void BM_CopyFloor(benchmark::State& state)
{
    auto source = gridMesh(int(state.range(0)));
    auto mesh = gridMesh(int(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < source->vertexCount(); ++i) {
            const float* in = source->vertices[i].position;
            float* out = mesh->vertices[i].position;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        benchmark::DoNotOptimize(mesh->vertices.data());
        benchmark::ClobberMemory();
    }
    perVertex(state);
}
BENCHMARK(BM_CopyFloor)->Arg(10000)->Arg(100000)->Arg(400000);

const float PI = 3.14159265f;

// Each kind at parameters that take its full path for most vertices.
const struct {
    const char* name;
    std::function<Deformer*()> make;
} kinds[] = {
    {"Bend", [] { auto* d = new BendDeformer; d->set(PI, 0.3f, 0, -1, 1); return d; }},
    {"Melt", [] { auto* d = new MeltDeformer; d->set(50, 20, 1, 0.5f, 2, true, Vector3(), Vector3(1, 1, 1)); return d; }},
    {"SinWave", [] { auto* d = new SinWaveDeformer; d->set(2, 1, 0.3f, 1.5f, 0.1f, 0.2f, 0.3f); return d; }},
    {"Taper1", [] {
         auto* d = new Taper1Deformer;
         d->set(Vector3(), 0.3f, 2);
         d->setBounds(Vector3(-1, -1, -1), Vector3(1, 1, 1));
         return d;
     }},
    {"Taper2", [] {
         auto* d = new Taper2Deformer;
         d->set(Vector3(), 0.3f, 1.7f, 2);
         d->setBounds(Vector3(-1, -1, -1), Vector3(1, 1, 1));
         return d;
     }},
    {"Twist", [] { auto* d = new TwistDeformer; d->set(2.0f, 2, 7, Vector3(), Vector3(1, 1, 1)); return d; }},
    {"Wave", [] { auto* d = new WaveDeformer; d->set(0.3f, 0.5f, 1, 2, true, 1, 7); return d; }},
    {"Vortex", [] {
         auto* d = new VortexDeformer;
         d->setAxis(2);
         d->setAngle(3);
         d->setSize(Vector3(2, 2, 2));
         return d;
     }},
    {"Perlin", [] {
         auto* d = new PerlinDeformer;
         d->set(7, 7, 3);
         d->setFrequency(4);
         d->setScale(Vector3(0.2f, 0.2f, 0.2f));
         return d;
     }},
};

void BM_Deform(benchmark::State& state, int kind)
{
    if (Noise::instance)
        Noise::instance->init(7);
    std::unique_ptr<Deformer> deformer(kinds[kind].make());
    auto source = gridMesh(int(state.range(0)));
    auto mesh = gridMesh(int(state.range(0)));
    for (auto _ : state) {
        deformer->deform(*source, *mesh);
        benchmark::DoNotOptimize(mesh->vertices.data());
        benchmark::ClobberMemory();
    }
    perVertex(state);
}

const bool registered = [] {
    for (int k = 0; k < int(sizeof kinds / sizeof kinds[0]); ++k)
        benchmark::RegisterBenchmark((std::string("BM_Deform/") + kinds[k].name).c_str(), BM_Deform, k)
            ->Arg(10000)
            ->Arg(100000)
            ->Arg(400000);
    return true;
}();

} // namespace
