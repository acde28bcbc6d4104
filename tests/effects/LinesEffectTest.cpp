// Lines: bars drawn from the seeded generator drift, bounce and stay inside.
#include "core/Random.h"
#include "effects/LinesEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace {

std::unique_ptr<LinesEffect> loadLines(const std::string& block)
{
    LinesEffectLoader loader;
    std::unique_ptr<LinesEffect> lines(static_cast<LinesEffect*>(loader.create()));
    std::istringstream in(block);
    EXPECT_TRUE(loader.parseBlock(in, lines.get()));
    return lines;
}

// Where a bar started at x0 with velocity v is after t seconds of bouncing
// between 0 and 640.
float bounced(float x0, float v, float t)
{
    float p = std::fmod(x0 + v * t, 1280.0f);
    if (p < 0)
        p += 1280.0f;
    return p <= 640.0f ? p : 1280.0f - p;
}

TEST(LinesEffectTest, InitDrawsFromTheSeededGenerator)
{
    seedRandom(4321);
    const int r0 = random0To32767();
    const int r1 = random0To32767();
    seedRandom(4321);
    auto lines = loadLines("NumLines 6\nSpeed 80\nVariance 40\nAlphaSpeed 2\nAlphaVariance 1\n}\n");
    ASSERT_TRUE(lines->init());
    ASSERT_EQ(lines->lineCount(), 6);
    const LinesEffect::Line* line = lines->getLines();
    // The first bar's left edge and width are the first two draws.
    EXPECT_FLOAT_EQ(line[0].x, r0 * 640.0f / 32767.0f);
    EXPECT_NEAR(line[0].width, r1 * 9.5f / 32767.0f + 1.5f, 1e-4f);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(line[i].x, 0.0f);
        EXPECT_LE(line[i].x, 640.0f);
        EXPECT_GE(line[i].width, 1.5f);
        EXPECT_LE(line[i].width, 11.0f);
        // Speed ± half the variance, either way.
        EXPECT_GE(std::fabs(line[i].velocity), 60.0f);
        EXPECT_LE(std::fabs(line[i].velocity), 100.0f);
        EXPECT_GE(line[i].phaseSpeed, 1.5f);
        EXPECT_LE(line[i].phaseSpeed, 2.5f);
        EXPECT_EQ(line[i].phase, line[i].phaseSpeed);
    }
    // The same seed gives the same bars.
    seedRandom(4321);
    auto again = loadLines("NumLines 6\nSpeed 80\nVariance 40\nAlphaSpeed 2\nAlphaVariance 1\n}\n");
    again->init();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(again->getLines()[i].x, line[i].x);
        EXPECT_EQ(again->getLines()[i].velocity, line[i].velocity);
    }
}

TEST(LinesEffectTest, BarsDriftBounceAndStayInsideTheScreen)
{
    seedRandom(99);
    auto lines = loadLines("NumLines 10\nSpeed 150\nVariance 100\nAlphaSpeed 3\nAlphaVariance 2\n}\n");
    lines->init();
    std::vector<LinesEffect::Line> start(lines->getLines(), lines->getLines() + 10);

    // The first update steps a thousandth of a second, then 100 frames a second.
    const float t0 = 2.0f, dt = 0.01f;
    const int frames = 2000;
    lines->update(t0);
    for (int f = 1; f <= frames; ++f) {
        lines->update(t0 + f * dt);
        for (int i = 0; i < 10; ++i) {
            const LinesEffect::Line& l = lines->getLines()[i];
            ASSERT_GE(l.x, 0.0f) << "bar " << i << " frame " << f;
            ASSERT_LE(l.x, 640.0f) << "bar " << i << " frame " << f;
            ASSERT_GE(l.pulse, 0.0f);
            ASSERT_LE(l.pulse, 1.0f);
        }
    }
    const float elapsed = 0.001f + frames * dt;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const float v = start[i].velocity;
        // Each bounce at an edge drops at most one frame's overshoot.
        const float bounces = std::fabs(v) * elapsed / 640.0f + 1.0f;
        EXPECT_NEAR(lines->getLines()[i].x, bounced(start[i].x, v, elapsed), std::fabs(v) * dt * bounces + 0.05f);
    }
    // Without an envelope the colour's alpha is 1.
    EXPECT_EQ(lines->color[3], 1.0f);
}

TEST(LinesEffectTest, ABarPastTheRightEdgeIsPutBackAndTurns)
{
    seedRandom(1);
    auto lines = loadLines("NumLines 1\nSpeed 1000\n}\n");
    lines->init();
    const float v = lines->getLines()[0].velocity;
    lines->update(1.0f);
    lines->update(3.0f); // two seconds at 1000 units a second reach past an edge
    const LinesEffect::Line& l = lines->getLines()[0];
    EXPECT_TRUE(l.x == 0.0f || l.x == 640.0f);
    EXPECT_EQ(l.velocity, -v);
}

TEST(LinesEffectTest, ACountSetOutsideTheLoaderDrawsNothing)
{
    for (int count : {0, -5, LinesEffect::MAX_LINES + 1}) {
        LinesEffect lines;
        lines.numLines = count;
        EXPECT_TRUE(lines.init());
        EXPECT_EQ(lines.lineCount(), 0);
        lines.update(1.0f);
        lines.update(2.0f);
    }
}

} // namespace
