// Metaball polygonisation per frame at grid sizes 16, 32 and 48, as time per
// cell (items are cells), beside its floor:
// - BM_MetaballFrame: the field of four balls and a ring evaluated on the
//   grid, then marched into triangles (handed to a sink that keeps a sum);
// - BM_MetaballMarch: the marching alone, over a field evaluated once;
// - BM_MetaballCellFloor: the bare pass over the same cells, reading the
//   eight corner values and forming the case index, which every cell of a
//   marching-cubes pass costs at least.
// Linear in cells means the per-cell times stay level across the sizes.
#include "core/List.h"
#include "sg/metaballs/MetaShape.h"
#include "sg/metaballs/MetaballGrid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const float LEVEL = 0.1f;

struct Field {
    std::vector<std::unique_ptr<SG::MetaShape>> owned;
    List shapes;

    Field()
    {
        const float centres[4][3] = {{-5, 0, 0}, {5, 0, 0}, {0, -4, 1}, {0, 4, -1}};
        for (const auto& c : centres) {
            owned.push_back(std::make_unique<SG::MetaSphere>(9.0f));
            owned.back()->center = Vector3(c[0], c[1], c[2]);
        }
        owned.push_back(std::make_unique<SG::MetaTorus>(12.0f, 1.8f));
        for (auto& shape : owned)
            shapes.pushBack(shape.get());
    }
    ~Field() { shapes.freeNodes(); }
};

void sum(void* user, const Vector3& position, const Vector3& normal)
{
    *static_cast<float*>(user) += position.x + normal.y;
}

void BM_MetaballFrame(benchmark::State& state)
{
    Field field;
    SG::MetaballGrid grid;
    grid.build(int(state.range(0)));
    float total = 0.0f;
    for (auto _ : state) {
        grid.evaluate(field.shapes);
        benchmark::DoNotOptimize(grid.march(LEVEL, sum, &total));
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * grid.cellCount());
}

void BM_MetaballMarch(benchmark::State& state)
{
    Field field;
    SG::MetaballGrid grid;
    grid.build(int(state.range(0)));
    grid.evaluate(field.shapes);
    float total = 0.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.march(LEVEL, sum, &total));
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * grid.cellCount());
}

void BM_MetaballCellFloor(benchmark::State& state)
{
    Field field;
    SG::MetaballGrid grid;
    int n = int(state.range(0));
    grid.build(n);
    grid.evaluate(field.shapes);
    const int corner[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}};
    for (auto _ : state) {
        int cases = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) {
                    int index = 0;
                    for (int c = 0; c < 8; ++c)
                        if (grid.point(i + corner[c][0], j + corner[c][1], k + corner[c][2]).value < LEVEL)
                            index |= 1 << c;
                    cases += index;
                }
        benchmark::DoNotOptimize(cases);
    }
    state.SetItemsProcessed(state.iterations() * grid.cellCount());
}

BENCHMARK(BM_MetaballFrame)->Arg(16)->Arg(32)->Arg(48)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MetaballMarch)->Arg(16)->Arg(32)->Arg(48)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MetaballCellFloor)->Arg(16)->Arg(32)->Arg(48)->Unit(benchmark::kMicrosecond);

} // namespace
