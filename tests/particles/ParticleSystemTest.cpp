// The pool, the spawn budget, the order of forces and generator, the
// bounds and copies of a particle system, without drawing.
#include "anim/Envelope.h"
#include "core/Random.h"
#include "particles/BubbleGenerator.h"
#include "particles/Force.h"
#include "particles/ForceToVelocity.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemMgr.h"
#include "particles/PointsRenderer.h"
#include "particles/SphereGenerator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <sstream>

namespace {

// Counts the pool's living entries. The pool keeps dead particles in their slots, so getCount
// gives the capacity and not the number alive.
int alive(const ParticleSystem& system)
{
    int n = 0;
    for (int i = 0; i < system.particles.getCount(); ++i)
        n += system.particles[i].life > 0.0f;
    return n;
}

// Bubbles that stay put and never age: every emission stays alive.
BubbleGenerator* stillBubbles(bool respawn, bool alwaysAlive = false, float lifespan = 100.0f)
{
    BubbleParams params;
    params.windDirection = Vector3();
    params.lifespan = lifespan;
    params.alwaysAlive = alwaysAlive;
    BubbleGenerator* generator = new BubbleGenerator;
    generator->setParams(params);
    // The RESPAWN bit is ORed onto the generator's current flags, so any flags it already has are
    // kept.
    if (respawn)
        generator->setFlags(generator->getFlags() | ParticleGenerator::RESPAWN);
    return generator;
}

// The system is checked with EXPECT_TRUE rather than ASSERT_TRUE because gtest's fatal assertions
// need a function that returns void.
std::unique_ptr<ParticleSystem> systemOf(int max, float rate, ParticleGenerator* generator)
{
    auto system = std::make_unique<ParticleSystem>();
    EXPECT_TRUE(system->setup(max, rate, generator, new PointsRenderer));
    return system;
}

TEST(ParticleSystem, SetupFillsThePoolWithDeadParticlesOfAFirstEmission)
{
    // A fixed seed makes the sphere positions the same on every run.
    seedRandom(7);
    SphereParams params;
    params.radius = 2.0f;
    auto* sphere = new SphereGenerator;
    sphere->setParams(params);
    auto system = systemOf(5, 0.0f, sphere);
    ASSERT_EQ(system->particles.getCount(), 5);
    EXPECT_EQ(system->getCapacity(), 5);
    for (int i = 0; i < 5; ++i) {
        const Particle& p = system->particles[i];
        EXPECT_EQ(p.life, 0.0f);
        // A radius of 2 within 1e-4 shows that setup ran the generator on each slot before it set
        // life to zero.
        EXPECT_NEAR(p.position.length(), 2.0f, 1e-4f) << "emitted before it was killed";
    }
}

TEST(ParticleSystem, ARefusedSetupTakesNothingAndStaysInert)
{
    // The generator and renderer live on the stack, so this test relies on a refused setup neither
    // keeping nor deleting them.
    ParticleSystem system;
    BubbleGenerator generator;
    PointsRenderer renderer;
    // Each of these is refused: a capacity of zero, a negative capacity, a missing generator and a
    // missing renderer.
    EXPECT_FALSE(system.setup(0, 1.0f, &generator, &renderer));
    EXPECT_FALSE(system.setup(-3, 1.0f, &generator, &renderer));
    EXPECT_FALSE(system.setup(4, 1.0f, nullptr, &renderer));
    EXPECT_FALSE(system.setup(4, 1.0f, &generator, nullptr));
    EXPECT_EQ(system.getGenerator(), nullptr);
    EXPECT_EQ(system.getRenderer(), nullptr);
    system.update(1.0f);
    EXPECT_EQ(system.time, 0.0f) << "an inert system does not even keep time";
    system.render(nullptr);
}

TEST(ParticleSystem, WithoutRespawnOrAlwaysAliveNothingIsEverEmitted)
{
    // A rate of 100 at 0.5 s per step would be a budget of 50, yet nothing is emitted and nothing
    // is even added to the accumulator, while time still advances by 10 x 0.5 = 5.
    auto system = systemOf(4, 100.0f, stillBubbles(false));
    for (int i = 0; i < 10; ++i)
        system->update(0.5f);
    EXPECT_EQ(alive(*system), 0);
    EXPECT_EQ(system->spawnAccumulator, 0.0f);
    EXPECT_FLOAT_EQ(system->time, 5.0f);
}

TEST(ParticleSystem, TheBudgetReEmitsWholeParticlesAndCarriesTheFraction)
{
    const struct {
        float rate, dt;
        int updates;
        int alive;
        float carried;
    } cases[] = {
        {4.0f, 0.25f, 1, 1, 0.0f},
        {4.0f, 0.25f, 3, 3, 0.0f},
        {4.0f, 0.1f, 2, 0, 0.8f},
        {4.0f, 0.1f, 3, 1, 0.2f},
        {2.7f, 1.0f, 1, 2, 0.7f},
    };
    for (const auto& c : cases) {
        auto system = systemOf(10, c.rate, stillBubbles(true));
        for (int i = 0; i < c.updates; ++i)
            system->update(c.dt);
        EXPECT_EQ(alive(*system), c.alive) << c.rate << " " << c.dt << " x" << c.updates;
        EXPECT_NEAR(system->spawnAccumulator, c.carried, 1e-5f) << c.rate << " " << c.dt;
    }
    // The first dead particles in pool order.
    auto system = systemOf(4, 2.7f, stillBubbles(true));
    system->update(1.0f);
    // The budget of two fills slots 0 and 1, and slot 2 stays dead.
    EXPECT_GT(system->particles[0].life, 0.0f);
    EXPECT_GT(system->particles[1].life, 0.0f);
    EXPECT_EQ(system->particles[2].life, 0.0f);
}

TEST(ParticleSystem, ALongStepSpawnsAtMostThePoolAndCarriesNoMore)
{
    // The rate of 1000 times these steps gives 1e6, 1e33, and infinity for FLT_MAX, all far above
    // a pool of 8.
    for (float dt : {1000.0f, 1e30f, FLT_MAX}) {
        // With a lifespan of only 0.5, all eight are still alive after a 1000 s step. Particles
        // emitted during an update therefore come out of it alive.
        auto system = systemOf(8, 1000.0f, stillBubbles(true, false, 0.5f));
        system->update(dt);
        EXPECT_EQ(alive(*system), 8) << dt;
        EXPECT_EQ(system->particles.getCount(), 8);
        // At most zero means the surplus beyond the pool is not carried. An infinite or NaN budget
        // left here would fail this check.
        EXPECT_LE(system->spawnAccumulator, 0.0f) << dt;
        // Once they die, a short step re-emits no more than its own budget.
        for (int i = 0; i < 8; ++i)
            system->particles[i].life = 0.0f;
        // 1000 per second for 0.001 s gives a budget of exactly 1.
        system->update(0.001f);
        EXPECT_EQ(alive(*system), 1) << dt;
    }
}

TEST(ParticleSystem, AlwaysAliveParticlesReEmitBeyondTheBudget)
{
    // Lifespan 0: every particle is dead again at each update.
    auto system = systemOf(3, 0.0f, stillBubbles(false, true, 0.0f));
    system->update(0.1f);
    system->update(0.1f);
    // A rate of 0 adds nothing, yet each of the 3 re-emissions in each of the 2 updates takes one
    // from the accumulator: 0 - 3 - 3 = -6.
    EXPECT_FLOAT_EQ(system->spawnAccumulator, -6.0f);
    // Re-emission reuses the existing slots and does not grow the pool.
    EXPECT_EQ(system->particles.getCount(), 3);
}

TEST(ParticleSystem, ForcesRunInListOrderOnDeadParticlesToo)
{
    auto system = systemOf(2, 0.0f, stillBubbles(false));
    system->addForce(new ForceToVelocity); // first: sees no force yet
    system->addForce(new Force(Vector3(0.0f, 1.0f, 0.0f), 2.0f));
    system->addForce(new ForceToVelocity);
    system->update(0.5f);
    // Force 0.5 * 2 = 1, velocity 1 * 1 * 0.5 (the dead particle's force is not cleared).
    EXPECT_FLOAT_EQ(system->particles[0].velocity.y, 0.5f);
    // The second particle is also dead and still receives the force, so every pool entry is
    // visited.
    EXPECT_FLOAT_EQ(system->particles[1].force.y, 1.0f);
    EXPECT_EQ(alive(*system), 0);
}


// A bubble moves by its whole velocity each update and a directional force
// reaches that velocity scaled by the step twice: together they lift a
// bubble about s t^2 / 2 whatever the steady step.
TEST(ParticleSystem, ADirectionalForceLiftsBubblesAlikeAtAnySteadyStep)
{
    const float strength = 5.0f, seconds = 2.0f;
    // The steps are 1/60, 0.25 and 1/3 s. The target is 5 x 4 / 2 = 10, with a tolerance of 2.
    for (const int updates : {120, 8, 6}) {
        // With a rate of 0, only alwaysAlive emits the single particle, which starts dead after
        // setup. Its lifespan of 100 outlasts the two seconds.
        auto system = systemOf(1, 0.0f, stillBubbles(false, true));
        system->addForce(new Force(Vector3(0.0f, 1.0f, 0.0f), strength));
        system->addForce(new ForceToVelocity);
        for (int i = 0; i < updates; ++i)
            system->update(seconds / float(updates));
        const float height = system->particles[0].position.y;
        EXPECT_NEAR(height, strength * seconds * seconds / 2.0f, 0.2f * strength * seconds * seconds / 2.0f)
            << updates << " updates";
    }
}
TEST(ParticleSystem, BoundsHoldTheFirstParticleAndEveryLivingOne)
{
    auto* generator = new BubbleGenerator;
    BubbleParams params;
    params.windDirection = Vector3();
    params.lifespan = 100.0f;
    generator->setParams(params);
    generator->setFlags(ParticleGenerator::RESPAWN);
    auto system = systemOf(3, 0.0f, generator);
    system->particles[0].position = Vector3(-1.0f, 0.0f, 0.0f);
    system->particles[1].position = Vector3(5.0f, 5.0f, 5.0f);
    system->particles[1].life = 1.0f;
    system->particles[2].position = Vector3(9.0f, 9.0f, 9.0f); // dead: left out
    // A rate of 0 emits nothing, so the hand-set positions survive. Dead particle 0 still sets
    // min.x = -1, living particle 1 sets the maxima at 5, and dead particle 2 at 9 is left out.
    system->update(0.1f);
    EXPECT_EQ(system->bounds.min.x, -1.0f);
    EXPECT_EQ(system->bounds.max.x, 5.0f);
    EXPECT_EQ(system->bounds.max.y, 5.0f);

    ParticleSystem empty;
    empty.bounds.set(Vector3(1.0f, 1.0f, 1.0f), Vector3(2.0f, 2.0f, 2.0f));
    // Only a generator is given; setup is never called, so the pool has no particles.
    empty.generator = new BubbleGenerator;
    empty.update(0.1f);
    EXPECT_EQ(empty.bounds.max.x, 2.0f) << "an empty pool leaves the box";
}

TEST(ParticleSystem, TheSpawnRateEnvelopeRunsOnTheSystemsOwnClock)
{
    auto system = systemOf(100, 0.0f, stillBubbles(true));
    auto envelope = std::make_unique<Envelope>();
    std::istringstream in("{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 10 1 3 0 0 0 0 0 0 0\n}\n");
    ASSERT_TRUE(envelope->load(in));
    // release hands the envelope to the system, so the unique_ptr no longer deletes it as well.
    system->setSpawnRateEnvelope(envelope.release());
    system->update(0.5f);
    // Both steps are 0.5 s, yet the rate reads 5 and then 10. The envelope is therefore sampled at
    // the system's accumulated time, not at the step size.
    EXPECT_FLOAT_EQ(system->spawnRate, 5.0f);
    system->update(0.5f);
    EXPECT_FLOAT_EQ(system->spawnRate, 10.0f);
}

TEST(ParticleSystem, ACopyHasThePoolsCapacityButNoParticles)
{
    auto system = systemOf(6, 10.0f, stillBubbles(true));
    system->setName("sparks");
    system->addForce(new Force(Vector3(1.0f, 0.0f, 0.0f), 1.0f));
    system->update(1.0f);
    std::unique_ptr<ParticleSystem> copy(system->clone());
    EXPECT_EQ(copy->getName(), "sparks");
    EXPECT_EQ(copy->getCapacity(), 6);
    EXPECT_EQ(copy->particles.getCount(), 0);
    EXPECT_EQ(copy->getForces().count, 1);
    ASSERT_NE(copy->getGenerator(), nullptr);
    // The copy holds its own generator object rather than the original's pointer.
    EXPECT_NE(copy->getGenerator(), system->getGenerator());
    // The clock is copied along with the name, capacity and forces.
    EXPECT_EQ(copy->time, 1.0f);
    // It re-emits only particles already in its pool, so it never shows one.
    copy->update(1.0f);
    EXPECT_EQ(alive(*copy), 0);
}

TEST(ParticleSystemMgr, ClearDeletesWhatItHolds)
{
    // The singleton must exist before this test. The counts assume it starts empty.
    ASSERT_NE(ParticleSystemMgr::instance, nullptr);
    ParticleSystemMgr::instance->add(new ParticleSystem);
    // A null system is not counted: after two adds, the count is 1.
    ParticleSystemMgr::instance->add(nullptr);
    EXPECT_EQ(ParticleSystemMgr::instance->count(), 1);
    ParticleSystemMgr::instance->clear();
    EXPECT_EQ(ParticleSystemMgr::instance->count(), 0);
}

} // namespace
