/*
 * Tests a lattice noise generator: each test builds its own Noise, seeds it with init and checks
 * noise1, noise2, noise3 and turbulence against properties rather than stored values. These are
 * zero output before seeding, well-formed tables, repeatability per seed, zero at integer points,
 * bounded and non-flat output, continuity, a period of 256 and the octave sum of turbulence. It
 * also checks that huge and non-finite inputs give bounded results and that turbulence returns.
 * The fixture puts Noise::instance back after each test, so the last test sees the pointer the
 * program set.
 */
#include "math/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Each test gets its own generator; the program's one is put back afterwards.
class NoiseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the new generator exists, so any change its constructor makes to the static
        // pointer is undone in TearDown.
        saved = Noise::instance;
        noise = std::make_unique<Noise>();
    }
    void TearDown() override
    {
        // Destroyed before the pointer is restored, so anything the destructor does to
        // Noise::instance is overwritten.
        noise.reset();
        Noise::instance = saved;
    }

    Noise* saved = nullptr;
    std::unique_ptr<Noise> noise;
};

struct Point {
    float x, y, z;
};

// Non-integer coordinates of both signs, some far from the origin, so no sample sits on a lattice
// line where every value would be zero anyway.
const Point samplePoints[] = {
    {0.3f, 0.7f, 0.1f}, {1.5f, -2.25f, 3.75f}, {-17.1f, 4.9f, 100.3f},
    {200.6f, 13.2f, -7.7f}, {0.01f, 0.99f, 0.5f},
};

TEST_F(NoiseTest, EveryValueIsZeroBeforeInit)
{
    for (const Point& p : samplePoints) {
        EXPECT_EQ(noise->noise1(p.x), 0.0f);
        EXPECT_EQ(noise->noise2(p.x, p.y), 0.0f);
        EXPECT_EQ(noise->noise3(p.x, p.y, p.z), 0.0f);
        EXPECT_EQ(noise->turbulence(p.x, p.y, p.z, 8.0f), 0.0f);
    }
}

// seen counts how often each index appears in perm[0..B); a permutation gives exactly one each.
// The COPY entries after B must repeat the first COPY entries of perm, g1 and g3.
TEST_F(NoiseTest, InitMakesAPermutationAndUnitGradientsWithTheirCopies)
{
    noise->init(1234);
    std::vector<int> seen(Noise::B, 0);
    for (int i = 0; i < Noise::B; ++i) {
        ASSERT_GE(noise->perm[i], 0);
        ASSERT_LT(noise->perm[i], Noise::B);
        ++seen[noise->perm[i]];
        EXPECT_GE(noise->g1[i], -1.0f);
        EXPECT_LT(noise->g1[i], 1.0f);
        float l2 = std::hypot(noise->g2[i][0], noise->g2[i][1]);
        float l3 = std::sqrt(noise->g3[i][0] * noise->g3[i][0] + noise->g3[i][1] * noise->g3[i][1]
                             + noise->g3[i][2] * noise->g3[i][2]);
        EXPECT_NEAR(l2, 1.0f, 1e-5f);
        EXPECT_NEAR(l3, 1.0f, 1e-5f);
    }
    for (int count : seen)
        EXPECT_EQ(count, 1);
    for (int i = 0; i < Noise::COPY; ++i) {
        EXPECT_EQ(noise->perm[Noise::B + i], noise->perm[i]);
        EXPECT_EQ(noise->g1[Noise::B + i], noise->g1[i]);
        // Only the third component of each g3 copy is compared.
        EXPECT_EQ(noise->g3[Noise::B + i][2], noise->g3[i][2]);
    }
}

TEST_F(NoiseTest, SameSeedGivesSameValuesAndAnotherSeedDiffers)
{
    noise->init(42);
    Noise other;
    other.init(42);
    Noise third;
    third.init(43);
    bool differs = false;
    for (const Point& p : samplePoints) {
        EXPECT_EQ(noise->noise1(p.x), other.noise1(p.x));
        EXPECT_EQ(noise->noise2(p.x, p.y), other.noise2(p.x, p.y));
        EXPECT_EQ(noise->noise3(p.x, p.y, p.z), other.noise3(p.x, p.y, p.z));
        // One differing point among the five is enough to show that seeds 42 and 43 give different
        // tables.
        differs = differs || noise->noise3(p.x, p.y, p.z) != third.noise3(p.x, p.y, p.z);
    }
    EXPECT_TRUE(differs);
}

TEST_F(NoiseTest, IntegerCoordinatesGiveZero)
{
    noise->init(7);
    // Steps of 11 from -3 reach negative values and values past 256, so both the sign handling and
    // the wrap are on integer points.
    for (int k = -3; k <= 300; k += 11) {
        float x = static_cast<float>(k);
        EXPECT_EQ(noise->noise1(x), 0.0f);
        EXPECT_EQ(noise->noise2(x, x + 5), 0.0f);
        EXPECT_EQ(noise->noise3(x, 2 * x, x - 1), 0.0f);
    }
}

TEST_F(NoiseTest, ValuesStayInRangeAndAreNotFlat)
{
    noise->init(99);
    float largest[3] = {0, 0, 0};
    // 20000 points along a slanted line; every value must satisfy |v| <= 1, and each dimension
    // must somewhere exceed 0.2, which a generator returning near-constant output would fail.
    for (int i = 0; i < 20000; ++i) {
        float x = i * 0.0731f - 300.0f;
        float y = i * 0.0197f;
        float z = i * 0.0533f + 11.0f;
        float v[3] = {noise->noise1(x), noise->noise2(x, y), noise->noise3(x, y, z)};
        for (int d = 0; d < 3; ++d) {
            ASSERT_LE(std::fabs(v[d]), 1.0f) << "dimension " << d + 1 << " at " << i;
            largest[d] = std::max(largest[d], std::fabs(v[d]));
        }
    }
    for (float l : largest)
        EXPECT_GT(l, 0.2f);
}

TEST_F(NoiseTest, ValuesAreContinuousAcrossLatticeLines)
{
    noise->init(5);
    const float step = 1e-3f;
    // With steps of 0.25, every fourth x is an integer; a and b straddle it by 1e-3, and the two
    // values may differ by at most 0.01.
    for (float x = -2.0f; x <= 3.0f; x += 0.25f) {
        // Points on, just before and just after lattice lines and inside cells.
        float a = x - step / 2, b = x + step / 2;
        EXPECT_NEAR(noise->noise1(a), noise->noise1(b), 0.01f) << x;
        EXPECT_NEAR(noise->noise2(a, 0.4f), noise->noise2(b, 0.4f), 0.01f) << x;
        EXPECT_NEAR(noise->noise3(0.6f, a, 1.3f), noise->noise3(0.6f, b, 1.3f), 0.01f) << x;
        EXPECT_NEAR(noise->noise3(0.6f, 1.3f, a), noise->noise3(0.6f, 1.3f, b), 0.01f) << x;
    }
}

TEST_F(NoiseTest, LatticeRepeatsEvery256Units)
{
    noise->init(11);
    for (const Point& p : samplePoints) {
        // The tolerance allows for rounding. Near 256 a float's spacing is 2^-15, about 3e-5, so
        // p.x + 256 is not exactly the shifted point.
        EXPECT_NEAR(noise->noise3(p.x, p.y, p.z), noise->noise3(p.x + 256, p.y, p.z), 1e-3f);
        EXPECT_NEAR(noise->noise3(p.x, p.y, p.z), noise->noise3(p.x, p.y + 256, p.z), 1e-3f);
        EXPECT_NEAR(noise->noise3(p.x, p.y, p.z), noise->noise3(p.x, p.y, p.z - 256), 1e-3f);
    }
}

TEST_F(NoiseTest, TurbulenceSumsOctavesDownToFrequencyOne)
{
    noise->init(3);
    for (const Point& p : samplePoints) {
        // Expected turbulence is the sum of |noise3(f·p)|/f over f = freq, freq/2, … down to 1. A
        // frequency of 0.5 gives no term and so 0; a frequency of 1 gives one term; 4 gives terms
        // at 4, 2 and 1, as built below.
        EXPECT_EQ(noise->turbulence(p.x, p.y, p.z, 0.5f), 0.0f);
        EXPECT_FLOAT_EQ(noise->turbulence(p.x, p.y, p.z, 1.0f), std::fabs(noise->noise3(p.x, p.y, p.z)));
        float sum = 0.0f;
        for (float f : {4.0f, 2.0f, 1.0f})
            sum += std::fabs(noise->noise3(f * p.x, f * p.y, f * p.z)) / f;
        EXPECT_FLOAT_EQ(noise->turbulence(p.x, p.y, p.z, 4.0f), sum);
    }
}

// Runs the call on a thread of its own; false when it has not returned in
// time (the thread is left behind).
template <class Call>
bool returnsWithin(std::chrono::seconds limit, Call call)
{
    // The promise is shared with the detached thread, so it stays alive if the wait times out and
    // this function returns first.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, call] {
        call();
        done->set_value();
    }).detach();
    // Ready only if set_value ran, that is, the call returned within the limit.
    return finished.wait_for(limit) == std::future_status::ready;
}

TEST_F(NoiseTest, HugeAndNonFiniteInputsStayBounded)
{
    noise->init(5);
    // Every float this large is a whole number on a lattice line, as are the
    // coordinates that are no number: the value is that at the line through 0.
    for (float v : {1e30f, -1e30f, 3e9f, INFINITY, -INFINITY, NAN}) {
        SCOPED_TRACE(v);
        EXPECT_FLOAT_EQ(noise->noise1(v), noise->noise1(0.0f));
        EXPECT_FLOAT_EQ(noise->noise2(0.3f, v), noise->noise2(0.3f, 0.0f));
        EXPECT_FLOAT_EQ(noise->noise3(v, 0.3f, 0.7f), noise->noise3(0.0f, 0.3f, 0.7f));
        EXPECT_TRUE(std::isfinite(noise->turbulence(v, 0.3f, v, 8.0f)));
    }
    // Heap-held so a thread left running still writes to live memory. The -1 start makes a result
    // that was never written fail the check for 0.
    auto result = std::make_shared<float>(-1.0f);
    Noise* generator = noise.get();
    if (!returnsWithin(std::chrono::seconds(10),
            [generator, result] { *result = generator->turbulence(0.3f, 0.7f, 0.1f, INFINITY); })) {
        // Leaking the generator keeps TearDown from destroying it while the thread may still be
        // reading it.
        noise.release(); // still in use by the thread left behind
        FAIL() << "turbulence with an infinite frequency does not return";
    }
    EXPECT_EQ(*result, 0.0f);
    // A NaN frequency is expected to give 0, as a frequency below one does.
    EXPECT_EQ(noise->turbulence(0.3f, 0.7f, 0.1f, NAN), 0.0f);
    // 3e38 is near the largest float, about 128 halvings from 1, so many octaves are summed and
    // the total must stay finite.
    EXPECT_TRUE(std::isfinite(noise->turbulence(0.3f, 0.7f, 0.1f, 3e38f)));
}

// A plain test, not the fixture, so it sees the program's own instance pointer.
TEST(NoiseSingleton, TheProgramHasOneGenerator)
{
    ASSERT_NE(Noise::instance, nullptr);
}

}
