// One frame of a flock system beside its floor, at 100, 200 and 400 boids:
// - BM_FlockUpdate: every boid's update (the neighbour search over every
//   boid of every flock, the rules, the limits);
// - BM_FlockDistances: the floor, the bare distance from every boid to
//   every other over the same boids, which any such search has to pay.
// Both grow with the square of the count; the ratio is what the rules cost.
#include "core/Random.h"
#include "math/Vector3.h"
#include "sg/flock/Boid.h"
#include "sg/flock/Flock.h"
#include "sg/flock/FlockSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Two flocks (three boids in four in the first) in a box whose volume grows
// with the count, so the number of mates in sight stays about the same.
std::unique_ptr<SG::FlockSystem> makeSystem(int boids)
{
    seedRandom(1);
    auto system = std::make_unique<SG::FlockSystem>(-1, 2);
    float side = 10.0f * float(boids) / 100.0f;
    system->setLimits(Vector3(-side, -5, -10), Vector3(side, 5, 10));
    system->setDefaultPerceptionRange(8.0f);
    SG::Flock* first = system->addFlock();
    SG::Flock* second = system->addFlock();
    for (int i = 0; i < boids; ++i)
        system->spawnBoid(i % 4 == 3 ? *second : *first);
    // Past the start, so the flocks are moving as they would in a show.
    for (int frame = 0; frame < 30; ++frame)
        system->updateSelf(0.0f);
    return system;
}

void BM_FlockUpdate(benchmark::State& state)
{
    std::unique_ptr<SG::FlockSystem> system = makeSystem(int(state.range(0)));
    for (auto _ : state) {
        system->updateSelf(0.0f);
        benchmark::DoNotOptimize(system->getFlock(0)->boids->position);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FlockDistances(benchmark::State& state)
{
    std::unique_ptr<SG::FlockSystem> system = makeSystem(int(state.range(0)));
    std::vector<const SG::Boid*> all;
    for (int f = 0; f < system->flockCount(); ++f)
        for (const SG::Boid* b = system->getFlock(f)->boids; b; b = b->next)
            all.push_back(b);
    for (auto _ : state) {
        int near = 0;
        for (const SG::Boid* a : all)
            for (const SG::Boid* b : all)
                near += a != b && a->position.distance(b->position) < 8.0f;
        benchmark::DoNotOptimize(near);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_FlockUpdate)->Arg(100)->Arg(200)->Arg(400);
BENCHMARK(BM_FlockDistances)->Arg(100)->Arg(200)->Arg(400);
