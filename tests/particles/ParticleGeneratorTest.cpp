// The five generators with a fixed seed: what they emit, in the ranges and
// draw order their formulas give, and how they move and kill particles.
#include "core/Random.h"
#include "particles/BubbleGenerator.h"
#include "particles/FireGenerator.h"
#include "particles/ForceToVelocity.h"
#include "particles/Particle.h"
#include "particles/ParticleRandom.h"
#include "particles/RainGenerator.h"
#include "particles/SmokeGenerator.h"
#include "particles/SphereGenerator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Reseeded before each run of emits, so the same count of emits replays the same particles.
const unsigned SEED = 1234;
const int EMISSIONS = 200;

float length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Mass and size ranges of the common part: r in [-1, 1].
void expectCommonRanges(const Particle& p, const GeneratorParams& params)
{
    EXPECT_EQ(p.life, params.lifespan);
    // The accepted mass range is asymmetric: with mass 2 and variance 1 it is 1.5 to 3.5.
    EXPECT_GE(p.mass, params.mass - 0.5f * params.massVariance - 1e-5f);
    EXPECT_LE(p.mass, params.mass + 1.5f * params.massVariance + 1e-5f);
    EXPECT_FLOAT_EQ(p.invMass, 1.0f / p.mass);
    // With size 0.5 and variance 0.25 the size lies in 0.25..0.75.
    EXPECT_GE(p.size, params.particleSize - params.particleSizeVariance - 1e-5f);
    EXPECT_LE(p.size, params.particleSize + params.particleSizeVariance + 1e-5f);
    EXPECT_EQ(p.color[0], params.particleColor[0]);
    EXPECT_EQ(p.color[1], params.particleColor[1]);
    EXPECT_EQ(p.color[2], params.particleColor[2]);
    EXPECT_EQ(p.color[3], 1.0f);
    // Flags hold ALWAYS_ALIVE only when the parameters ask for it, and nothing else.
    EXPECT_EQ(p.flags, params.alwaysAlive ? Particle::ALWAYS_ALIVE : 0u);
}

// Each particle's force is preset to 5 so the check after emit proves emit clears it.
template <class G>
std::vector<Particle> emitted(G& generator, int count = EMISSIONS)
{
    seedRandom(SEED);
    std::vector<Particle> particles(count);
    for (Particle& p : particles) {
        p.force = Vector3(5.0f, 5.0f, 5.0f);
        generator.emit(p);
        EXPECT_EQ(p.force.x, 0.0f);
    }
    return particles;
}

// Sets the common fields expectCommonRanges compares against, not only the colour.
void setColour(GeneratorParams& params)
{
    params.lifespan = 2.5f;
    params.mass = 2.0f;
    params.massVariance = 1.0f;
    params.particleSize = 0.5f;
    params.particleSizeVariance = 0.25f;
    params.particleColor[0] = 0.25f;
    params.particleColor[1] = 0.5f;
    params.particleColor[2] = 0.75f;
}

// The test takes the jitter as the velocity less the wind (0, 1, 0); its length equals the distort
// factor 0.5.
TEST(ParticleGenerators, BubblesStartAtTheCentreWithTheWindAndARandomDirection)
{
    BubbleParams params;
    setColour(params);
    params.center = Vector3(1.0f, 2.0f, 3.0f);
    params.windDistortFactor = 0.5f;
    params.windDirection = Vector3(0.0f, 1.0f, 0.0f);
    BubbleGenerator bubbles;
    bubbles.setParams(params);
    for (const Particle& p : emitted(bubbles)) {
        expectCommonRanges(p, params);
        EXPECT_EQ(p.position.x, 1.0f);
        EXPECT_EQ(p.position.z, 3.0f);
        Vector3 jitter(p.velocity.x, p.velocity.y - 1.0f, p.velocity.z);
        EXPECT_NEAR(length(jitter), 0.5f, 1e-4f);
        EXPECT_EQ(p.energy, 1.0f);
    }
}

// With wind (0, 3, 0) and factor 2, each velocity component stays within 2 of the wind's, so vy
// lies in 1..5.
TEST(ParticleGenerators, FireStartsWithAnUnnormalisedJitterAndEnergyBetweenMinus08And1)
{
    FireParams params;
    setColour(params);
    params.windDistortFactor = 2.0f;
    params.windDirection = Vector3(0.0f, 3.0f, 0.0f);
    FireGenerator fire;
    fire.setParams(params);
    // Checked before any emit: the default FireParams already give RESPAWN.
    EXPECT_TRUE(fire.hasFlag(ParticleGenerator::RESPAWN)); // always alive by default
    bool beyondUnitSphere = false;
    for (const Particle& p : emitted(fire)) {
        expectCommonRanges(p, params);
        EXPECT_EQ(p.position.x, 0.0f);
        EXPECT_LE(std::fabs(p.velocity.x), 2.0f);
        EXPECT_GE(p.velocity.y, 1.0f);
        EXPECT_LE(p.velocity.y, 5.0f);
        // A cube point can be up to 2√3 ≈ 3.46 from the wind; one such draw over 200 emits sets
        // the flag.
        beyondUnitSphere = beyondUnitSphere || length(Vector3(p.velocity.x, p.velocity.y - 3.0f, p.velocity.z)) > 2.0f;
        EXPECT_GE(p.energy, -0.8f - 1e-6f);
        EXPECT_LE(p.energy, 1.0f + 1e-6f);
    }
    EXPECT_TRUE(beyondUnitSphere) << "the jitter is a point of the cube, not of the sphere";
}

// Radius 10 gives x and z in −30..10, that is −3r..r; speed 5 gives vy from −5 up to 4.8.
TEST(ParticleGenerators, RainSpansMinusThreeRadiusToRadiusAndMayStartUpwards)
{
    RainParams params;
    setColour(params);
    params.radius = 10.0f;
    params.top = 50.0f;
    params.speed = 5.0f;
    RainGenerator rain;
    rain.setParams(params);
    float lowest = 0.0f, highest = -100.0f, fastest = 0.0f, slowest = -100.0f;
    for (const Particle& p : emitted(rain)) {
        expectCommonRanges(p, params);
        EXPECT_EQ(p.position.y, 50.0f);
        // Both coordinates share the range and the extremes.
        for (float v : {p.position.x, p.position.z}) {
            EXPECT_GE(v, -30.0f - 1e-4f);
            EXPECT_LE(v, 10.0f + 1e-4f);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        EXPECT_EQ(p.velocity.x, 0.0f);
        EXPECT_GE(p.velocity.y, -5.0f - 1e-5f);
        EXPECT_LE(p.velocity.y, 4.8f + 1e-5f);
        fastest = std::min(fastest, p.velocity.y);
        slowest = std::max(slowest, p.velocity.y);
    }
    EXPECT_LT(lowest, -20.0f);
    EXPECT_GT(highest, 0.0f);
    EXPECT_GT(slowest, 0.0f) << "some drops start upwards";
    EXPECT_LT(fastest, -4.0f);
}

// x = r(2c − 1) maps c in −1..1 onto −3..1 here; vy = −0.1 − e(speed − 0.1) gives −5 at e = 1 and
// 4.8 at e = −1 for speed 5.
TEST(ParticleGenerators, RainDrawsItsAreaFromTheSecondAndFirstValues)
{
    RainParams params;
    params.radius = 1.0f;
    params.top = 0.0f;
    RainGenerator rain;
    rain.setParams(params);
    seedRandom(SEED);
    // The next three draws after seeding, read here so the same seed can replay them inside emit.
    const float a = randomSigned(), c = randomSigned(), e = randomSigned();
    Particle p;
    seedRandom(SEED);
    rain.emit(p);
    EXPECT_FLOAT_EQ(p.position.x, 2.0f * c - 1.0f);
    EXPECT_FLOAT_EQ(p.position.z, 2.0f * a - 1.0f);
    EXPECT_FLOAT_EQ(p.velocity.y, -0.1f - e * (params.speed - 0.1f));
}

// Starts from readerDefaults, then overrides the common fields and the centre.
TEST(ParticleGenerators, SmokeStartsAtTheCentreWithItsTail)
{
    FireParams params = SmokeGenerator::readerDefaults();
    setColour(params);
    params.center = Vector3(-1.0f, 0.0f, 4.0f);
    params.windDistortFactor = 1.0f;
    SmokeGenerator smoke;
    smoke.setParams(params);
    for (const Particle& p : emitted(smoke)) {
        expectCommonRanges(p, params);
        EXPECT_EQ(p.previousPosition.x, -1.0f);
        EXPECT_EQ(p.previousPosition.z, 4.0f);
        // The test takes the base velocity as (0, −1, 0); with factor 1 the jitter stays within
        // the unit ball.
        Vector3 jitter(p.velocity.x, p.velocity.y + 1.0f, p.velocity.z);
        EXPECT_LE(length(jitter), 1.0f + 1e-4f);
        EXPECT_GE(p.energy, -0.8f - 1e-6f);
        EXPECT_LE(p.energy, 1.0f + 1e-6f);
    }
}

// Positions lie on the radius-2 sphere around (1, 1, 1); with speed 3 and factor 1 the speed is
// accepted in 3.5..4.5.
TEST(ParticleGenerators, SphereEmitsOnTheSurfaceOutwards)
{
    SphereParams params;
    setColour(params);
    params.center = Vector3(1.0f, 1.0f, 1.0f);
    params.radius = 2.0f;
    params.speed = 3.0f;
    params.speedFactor = 1.0f;
    SphereGenerator sphere;
    sphere.setParams(params);
    for (const Particle& p : emitted(sphere)) {
        expectCommonRanges(p, params);
        Vector3 out(p.position.x - 1.0f, p.position.y - 1.0f, p.position.z - 1.0f);
        EXPECT_NEAR(length(out), 2.0f, 1e-4f);
        EXPECT_EQ(p.previousPosition.x, p.position.x);
        const float speed = length(p.velocity);
        EXPECT_GE(speed, 3.5f - 1e-4f);
        EXPECT_LE(speed, 4.5f + 1e-4f);
        // A positive dot product of offset and velocity means the particle moves outward.
        EXPECT_GT(out.x * p.velocity.x + out.y * p.velocity.y + out.z * p.velocity.z, 0.0f);
        EXPECT_GE(p.energy, 0.5f);
        EXPECT_LE(p.energy, 1.5f);
    }
}

// Each run calls emitted twice, which reseeds both times, so the two lists must match field for
// field.
TEST(ParticleGenerators, ASeedReplaysEveryKind)
{
    BubbleGenerator bubble;
    FireGenerator fire;
    RainGenerator rain;
    SmokeGenerator smoke;
    SphereGenerator sphere;
    // Only the fire generator gets its parameters set; the others emit with what they were
    // constructed with.
    fire.setParams(FireParams());
    std::vector<std::function<std::vector<Particle>()>> runs = {
        [&] { return emitted(bubble, 5); }, [&] { return emitted(fire, 5); },
        [&] { return emitted(rain, 5); },   [&] { return emitted(smoke, 5); },
        [&] { return emitted(sphere, 5); },
    };
    for (auto& run : runs) {
        std::vector<Particle> first = run(), second = run();
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].position.x, second[i].position.x);
            EXPECT_EQ(first[i].velocity.y, second[i].velocity.y);
            EXPECT_EQ(first[i].size, second[i].size);
            EXPECT_EQ(first[i].energy, second[i].energy);
        }
    }
}

// The inverse mass is 1 / mass wherever that is a finite float, however
// small the mass; only a mass without one (0, a denormal whose inverse
// overflows, not a number) takes MIN_MASS, with its sign. A unit force for
// one second then gives the particle a speed of its inverse mass.
TEST(ParticleGenerators, TheInverseMassIsOneOverTheMassWhereverThatIsFinite)
{
    const float denormal = std::numeric_limits<float>::denorm_min();
    // The speed a unit force for one second gives a particle whose mass became MIN_MASS.
    const float mended = 1.0f / ParticleGenerator::MIN_MASS;
    const struct {
        const char* name;
        float mass;
        float expectedMass;
        float speed;
        // Only the −0 case sets this, letting the result's sign pick the expected sign.
        bool eitherSign = false;
    } cases[] = {
        {"1", 1.0f, 1.0f, 1.0f},
        {"0.25", 0.25f, 0.25f, 4.0f},
        {"-1", -1.0f, -1.0f, -1.0f},
        {"1e-3", 1e-3f, 1e-3f, 1.0f / 1e-3f},
        {"1e-4: ten times the push of 1e-3", 1e-4f, 1e-4f, 1.0f / 1e-4f},
        {"-1e-4", -1e-4f, -1e-4f, -1.0f / 1e-4f},
        {"1e-30", 1e-30f, 1e-30f, 1.0f / 1e-30f},
        {"FLT_MIN", FLT_MIN, FLT_MIN, 1.0f / FLT_MIN},
        {"a denormal with a finite inverse", 4e-39f, 4e-39f, 1.0f / 4e-39f},
        {"infinite: no push", INFINITY, INFINITY, 0.0f},
        {"minus infinity", -INFINITY, -INFINITY, -0.0f},
        {"0", 0.0f, ParticleGenerator::MIN_MASS, mended},
        // 0 × MassVariance + -0 is 0 or -0 as the draw falls: either sign.
        {"-0", -0.0f, ParticleGenerator::MIN_MASS, mended, true},
        {"the smallest denormal", denormal, ParticleGenerator::MIN_MASS, mended},
        {"minus the smallest denormal", -denormal, -ParticleGenerator::MIN_MASS, -mended},
        {"a denormal whose inverse overflows", 2e-39f, ParticleGenerator::MIN_MASS, mended},
        {"not a number", NAN, ParticleGenerator::MIN_MASS, mended},
        {"minus not a number", -NAN, ParticleGenerator::MIN_MASS, mended},
    };
    for (const auto& c : cases) {
        BubbleParams params;
        params.mass = c.mass;
        BubbleGenerator bubbles;
        bubbles.setParams(params);
        Particle p;
        bubbles.emit(p);
        // For −0 the emitted mass's sign decides; every other case uses +1.
        const float sign = c.eitherSign && p.mass < 0.0f ? -1.0f : 1.0f;
        EXPECT_EQ(p.mass, sign * c.expectedMass) << c.name;
        EXPECT_EQ(p.invMass, 1.0f / (sign * c.expectedMass)) << c.name;
        p.velocity = Vector3();
        p.force = Vector3(1.0f, 0.0f, 0.0f);
        // Velocity was zeroed and force set to 1 in x, so after one second vx equals the inverse
        // mass: 0 and −0 for the infinities.
        ForceToVelocity().apply(p, 1.0f);
        EXPECT_EQ(p.velocity.x, sign * c.speed) << c.name;
        // Holds for every case, including the ones mended to MIN_MASS.
        EXPECT_TRUE(std::isfinite(p.velocity.x)) << c.name;
    }
}

// Every kind: a new particle's tail starts at its birth point, also when it
// is re-emitted after dying elsewhere, so lines and stretched quads draw no
// streak from the origin or from where it died.
TEST(ParticleGenerators, EveryKindStartsTheTailAtTheBirthPoint)
{
    BubbleGenerator bubble;
    BubbleParams bubbleParams;
    bubbleParams.center = Vector3(1.0f, 2.0f, 3.0f);
    bubble.setParams(bubbleParams);
    FireGenerator fire;
    FireParams fireParams;
    fireParams.center = Vector3(-1.0f, 0.5f, 2.0f);
    fire.setParams(fireParams);
    RainGenerator rain;
    RainParams rainParams;
    // Rain has no centre; its radius and top place the drop.
    rainParams.radius = 5.0f;
    rainParams.top = 20.0f;
    rain.setParams(rainParams);
    SmokeGenerator smoke;
    FireParams smokeParams;
    smokeParams.center = Vector3(0.0f, 4.0f, 0.0f);
    smoke.setParams(smokeParams);
    SphereGenerator sphere;
    SphereParams sphereParams;
    sphereParams.radius = 2.0f;
    sphere.setParams(sphereParams);
    ParticleGenerator* kinds[] = {&bubble, &fire, &rain, &smoke, &sphere};
    // Seeded once; the five kinds draw one after another from the same sequence.
    seedRandom(SEED);
    for (ParticleGenerator* generator : kinds) {
        Particle p;
        // Starting far from every birth point, so a tail left where the particle died fails the
        // checks.
        p.position = p.previousPosition = Vector3(50.0f, -60.0f, 70.0f); // where it died
        generator->emit(p);
        EXPECT_EQ(p.previousPosition.x, p.position.x) << generator->getType();
        EXPECT_EQ(p.previousPosition.y, p.position.y) << generator->getType();
        EXPECT_EQ(p.previousPosition.z, p.position.z) << generator->getType();
    }
}

TEST(ParticleGenerators, FlagsFromAlwaysAlive)
{
    SphereGenerator burst, fountain;
    SphereParams params;
    burst.setParams(params);
    // Default sphere parameters give BURST and no RESPAWN.
    EXPECT_TRUE(burst.hasFlag(ParticleGenerator::BURST));
    EXPECT_FALSE(burst.hasFlag(ParticleGenerator::RESPAWN));
    params.alwaysAlive = true;
    fountain.setParams(params);
    // Exact equality: alwaysAlive leaves RESPAWN as the only flag.
    EXPECT_EQ(fountain.getFlags(), ParticleGenerator::RESPAWN);

    BubbleGenerator bubble;
    bubble.setParams(BubbleParams());
    // Bubbles have no flags by default, rain has RESPAWN only.
    EXPECT_EQ(bubble.getFlags(), 0);
    RainGenerator rain;
    rain.setParams(RainParams());
    EXPECT_EQ(rain.getFlags(), ParticleGenerator::RESPAWN);
}

TEST(ParticleGenerators, BubbleAddsItsWholeVelocityAndAgesOnlyFarAway)
{
    BubbleParams params;
    params.maxDistance = 1.0f;
    BubbleGenerator bubble;
    bubble.setParams(params);
    Particle p;
    bubble.emit(p);
    // Life set by hand so the ageing can be read off directly.
    p.life = 10.0f;
    // Velocity -0.5, then -1.0: the position moves by each whole.
    bubble.update(p, 0.5f);
    EXPECT_FLOAT_EQ(p.velocity.y, -1.5f);
    EXPECT_FLOAT_EQ(p.position.y, -1.5f);
    EXPECT_FLOAT_EQ(p.life, 9.0f) << "beyond MaxDistance it ages twice as fast";
    // The previous position keeps where the particle was before this update.
    EXPECT_EQ(p.previousPosition.y, 0.0f);

    Particle near;
    bubble.emit(near);
    near.life = 10.0f;
    // Velocity and wind both zeroed, so the particle stays at its birth point within MaxDistance.
    near.velocity = Vector3();
    params.windDirection = Vector3();
    bubble.setParams(params);
    bubble.update(near, 0.5f);
    EXPECT_EQ(near.life, 10.0f);
}

TEST(ParticleGenerators, UpdatesEndWithTheForceClearedAndTheAlphaFromTheEnergy)
{
    FireGenerator fire;
    FireParams params;
    params.energySpeed = 0.5f;
    fire.setParams(params);
    Particle p;
    p.energy = 1.0f;
    p.life = 5.0f;
    p.force = Vector3(1.0f, 2.0f, 3.0f);
    // energySpeed 0.5 over 0.5 s drains 0.25; life drops by the step.
    fire.update(p, 0.5f);
    EXPECT_EQ(p.force.y, 0.0f);
    EXPECT_FLOAT_EQ(p.energy, 0.75f);
    // Alpha follows the energy, 0.75.
    EXPECT_FLOAT_EQ(p.color[3], 0.75f);
    EXPECT_FLOAT_EQ(p.life, 4.5f);
}

// How many updates of 0.25 s each kind's particle lives.
TEST(ParticleGenerators, DeathRules)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<ParticleGenerator>()> make;
        std::function<void(Particle&)> start;
        // 0 means the particle must still be alive after 100 updates.
        int updatesToDie; // 0: still alive after 100
    };
    const Case cases[] = {
        {"fire dies when its Lifespan has passed",
            [] {
                auto g = std::make_unique<FireGenerator>();
                FireParams params;
                params.energySpeed = 0.0f;
                // Lifespan 1 at 0.25 s per update: four updates.
                params.lifespan = 1.0f;
                g->setParams(params);
                return std::unique_ptr<ParticleGenerator>(std::move(g));
            },
            [](Particle& p) { p.energy = 0.5f; }, 4},
        {"fire emitted with negative energy dies at its first update",
            [] {
                auto g = std::make_unique<FireGenerator>();
                g->setParams(FireParams());
                return std::unique_ptr<ParticleGenerator>(std::move(g));
            },
            [](Particle& p) { p.energy = -0.1f; }, 1},
        {"smoke shrinking below zero dies",
            [] {
                auto g = std::make_unique<SmokeGenerator>();
                FireParams params = SmokeGenerator::readerDefaults();
                // Size 0.25 shrinks by 0.25 to 0, not below zero, then below zero at the second
                // update.
                params.scaleSpeed = -1.0f;
                params.energySpeed = 0.0f;
                params.lifespan = 100.0f;
                g->setParams(params);
                return std::unique_ptr<ParticleGenerator>(std::move(g));
            },
            [](Particle& p) { p.size = 0.25f; p.energy = 1.0f; }, 2},
        {"sphere with energy 1.5 dies after 1.5 s whatever its Lifespan",
            [] {
                auto g = std::make_unique<SphereGenerator>();
                SphereParams params;
                params.lifespan = 100.0f;
                g->setParams(params);
                return std::unique_ptr<ParticleGenerator>(std::move(g));
            },
            [](Particle& p) { p.energy = 1.5f; p.size = 1.0f; }, 7},
        {"rain never ages",
            [] {
                auto g = std::make_unique<RainGenerator>();
                RainParams params;
                // A bottom this low with an upward start is never reached.
                params.bottom = -1e9f;
                g->setParams(params);
                return std::unique_ptr<ParticleGenerator>(std::move(g));
            },
            [](Particle& p) { p.velocity = Vector3(0.0f, 1.0f, 0.0f); }, 0},
        {"rain dies below its bottom",
            [] {
                auto g = std::make_unique<RainGenerator>();
                RainParams params;
                params.bottom = 99.0f;
                // No wind, so only the drop's own downward velocity carries it past the bottom at
                // 99.
                params.windDirection = Vector3();
                g->setParams(params);
                return std::unique_ptr<ParticleGenerator>(std::move(g));
            },
            [](Particle& p) { p.position.y = 100.0f; p.velocity = Vector3(0.0f, -3.0f, 0.0f); }, 2},
    };
    for (const Case& c : cases) {
        seedRandom(SEED);
        std::unique_ptr<ParticleGenerator> generator = c.make();
        Particle p;
        generator->emit(p);
        // Life reset to the generator's lifespan before the case sets its own start state.
        p.life = generator->commonParams().lifespan;
        c.start(p);
        int updates = 0;
        while (p.life > 0.0f && updates < 100) {
            generator->update(p, 0.25f);
            ++updates;
        }
        // For a case of 0 the check passes only if the particle is still alive; otherwise the
        // count must match.
        EXPECT_EQ(c.updatesToDie ? updates : (p.life > 0.0f ? 0 : updates), c.updatesToDie) << c.what;
    }
}

TEST(ParticleGenerators, ClonesKeepKindFlagsAndParameters)
{
    SphereParams params;
    params.radius = 7.0f;
    params.alwaysAlive = true;
    SphereGenerator sphere;
    sphere.setParams(params);
    std::unique_ptr<ParticleGenerator> copy(sphere.clone());
    ASSERT_EQ(copy->getType(), GENERATOR_SPHERE);
    EXPECT_EQ(copy->getFlags(), sphere.getFlags());
    EXPECT_EQ(static_cast<SphereGenerator&>(*copy).getParams().radius, 7.0f);
    FireGenerator fire;
    // A sphere generator does not copy into a fire generator.
    EXPECT_FALSE(sphere.copyTo(fire));
}

} // namespace
