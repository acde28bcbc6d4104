// A particle system updated and drawn once per frame: fire with forces,
// drawn as quads, beside its floor, the same number of records moved and
// the same quads sent by a bare loop. Counts of 10,000 and 20,000 show
// whether the cost per particle stays flat.
#include "GLBenchContext.h"

#include "core/Random.h"
#include "particles/FireGenerator.h"
#include "particles/Force.h"
#include "particles/ForceToVelocity.h"
#include "particles/Particle.h"
#include "particles/ParticleSystem.h"
#include "particles/QuadsRenderer.h"
#include "particles/RadialForce.h"
#include "render/FacingQuad.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int SIDE = 256;
const float DT = 1.0f / 60.0f;

Ref benchShader()
{
    static Ref held = [] {
        Shader* shader = new Shader;
        shader->setName("bench.particles");
        ShaderMgr::instance->addShader(shader);
        return ShaderMgr::instance->findShader("bench.particles");
    }();
    return held;
}

std::unique_ptr<ParticleSystem> fire(int count)
{
    seedRandom(1);
    FireParams params;
    params.lifespan = 1.0f;
    params.particleSize = 0.01f;
    params.energySpeed = 0.5f;
    params.windDirection = Vector3(0.0f, 0.5f, 0.0f);
    auto* generator = new FireGenerator;
    generator->setParams(params);
    auto* renderer = new QuadsRenderer;
    renderer->setShader(benchShader());
    auto system = std::make_unique<ParticleSystem>();
    system->addForce(new RadialForce(Vector3(), 1.0f, 0.5f));
    system->addForce(new Force(Vector3(0.0f, -1.0f, 0.0f), 2.0f));
    system->addForce(new ForceToVelocity);
    system->setup(count, float(count), generator, renderer);
    for (int i = 0; i < 60; ++i)
        system->update(DT);
    return system;
}

void BM_ParticleSystemFrame(benchmark::State& state)
{
    if (!haveBenchContext(SIDE, SIDE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int count = int(state.range(0));
    std::unique_ptr<ParticleSystem> system = fire(count);
    timeFrames(state, [&] {
        system->update(DT);
        glClear(GL_COLOR_BUFFER_BIT);
        system->render(nullptr);
        finishDrawing();
    });
    state.SetItemsProcessed(state.iterations() * count);
}

// The floor: the same records moved by plain velocity steps and sent as
// quads of the same size in one glBegin/glEnd.
void BM_ParticleFloorFrame(benchmark::State& state)
{
    if (!haveBenchContext(SIDE, SIDE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int count = int(state.range(0));
    std::unique_ptr<ParticleSystem> system = fire(count);
    std::vector<Particle> particles(system->particles.data(), system->particles.data() + count);
    timeFrames(state, [&] {
        for (Particle& p : particles) {
            p.velocity.y -= DT * 0.1f;
            p.position.x += DT * p.velocity.x;
            p.position.y += DT * p.velocity.y;
            p.position.z += DT * p.velocity.z;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        for (const Particle& p : particles) {
            glColor4fv(p.color);
            stretchedQuadVertices(p.position, p.position, p.size, Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
        }
        glEnd();
        finishDrawing();
    });
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_ParticleSystemFrame)->UseRealTime()->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFloorFrame)->UseRealTime()->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
