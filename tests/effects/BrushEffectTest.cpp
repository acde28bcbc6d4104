// The spline, dissolve and Hermite brushes: their blocks and writers, the
// refused steps and counts, and what each reveals by a given show time.
#include "EffectBlockTable.h"
#include "EffectKindGLFixture.h"
#include "anim/Envelope.h"
#include "effects/DissolveBrush.h"
#include "effects/EffectType.h"
#include "effects/HermiteBrush.h"
#include "effects/SplineBrush.h"
#include "render/DrawMode.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The same unreadable envelope. Here the spline loader logs it, drops it and keeps reading the
// block.
const std::string broken = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\n}\n";

// Like the blocks table, but the loader comes from a factory, so each case builds a loader of its
// own brush kind.
struct BrushCase {
    const char* title;
    std::function<EffectLoader*()> loader;
    std::string block;
    BlockOutcome outcome;
    const char* thrown;
    std::function<void(Effect&)> check;
};

// The returned lambda allocates a new Loader on each call; the caller takes ownership in a
// unique_ptr.
template <class Loader>
std::function<EffectLoader*()> loaderOf()
{
    return [] { return new Loader; };
}

// Each cast throws std::bad_cast if the effect is not of the named brush kind.
SplineBrush& spline(Effect& e)
{
    return dynamic_cast<SplineBrush&>(e);
}
DissolveBrush& dissolve(Effect& e)
{
    return dynamic_cast<DissolveBrush&>(e);
}
HermiteBrush& hermite(Effect& e)
{
    return dynamic_cast<HermiteBrush&>(e);
}

// One table covers all three brush kinds: spline cases first, then dissolve, then Hermite.
const BrushCase brushCases[] = {
    {"spline: defaults", loaderOf<SplineBrushLoader>(), "}\n", BLOCK_READ, nullptr,
     [](Effect& e) {
         auto& s = spline(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_SPLINE_BRUSH);
         EXPECT_EQ(e.getName(), "SplineBrush");
         EXPECT_FLOAT_EQ(s.pathIncrTime, 0.1f);
         EXPECT_EQ(s.brushSize, 32.0f);
         // With no envelopes, an update sets dissolve to 1 and records the given time as
         // currentTime.
         e.update(2.0f);
         EXPECT_EQ(s.dissolve, 1.0f);
         EXPECT_EQ(s.currentTime, 2.0f);
         std::ostringstream out;
         EXPECT_TRUE(e.write(out, 0));
         // The writer emits the header, then the shared keys, then the two spline keys, each
         // tab-separated, and closes with a brace.
         EXPECT_EQ(out.str(), "SplineBrush {\n\tName\t\"SplineBrush\"\n\tStart\t0\n\tEnd\t0\n\tLayer\t0\n"
                              "\tDrawMode\tNORMAL\n\tPathIncrTime\t0.1\n\tBrushSize\t32\n}\n");
     }},
    {"spline: every key, the size envelope before the size", loaderOf<SplineBrushLoader>(),
     "PathIncrTime 0.5\nBrushSize {\n" + ramp + "}\nBrushSize 16\nPathX {\n" + ramp + "}\nPathY {\n" + ramp +
         "}\nDissolve {\n" + ramp + "}\n}\n",
     BLOCK_READ, nullptr,
     [](Effect& e) {
         auto& s = spline(e);
         EXPECT_EQ(s.pathIncrTime, 0.5f);
         EXPECT_EQ(s.brushSize, 16.0f);
         // Every track index below TRACK_COUNT has an envelope here, because the block sets each
         // path and the size envelope.
         for (int i = 0; i < SplineBrush::TRACK_COUNT; ++i)
             EXPECT_NE(s.getTrack(i), nullptr) << i;
         EXPECT_NE(s.getDissolveTrack(), nullptr);
         e.update(5.0f);
         EXPECT_FLOAT_EQ(s.dissolve, 0.5f);
         EXPECT_FLOAT_EQ(s.brushSize, 0.5f);
         // A step of 0.5 s over 5 s of path time gives 10 stamps.
         EXPECT_EQ(s.stampCount(), 10); // 0.5 .. 5.0
     }},
    {"spline: a broken envelope is logged and dropped", loaderOf<SplineBrushLoader>(),
     "PathX {\n" + broken + "}\nBrushSize 8\n}\n", BLOCK_READ, nullptr,
     [](Effect& e) {
         // Track 1 is the one PathX fills, so the dropped envelope leaves it null. Reading goes on
         // past it, and BrushSize 8 is still applied.
         EXPECT_EQ(spline(e).getTrack(1), nullptr);
         EXPECT_EQ(spline(e).brushSize, 8.0f);
     }},
    {"spline: no step, no stamps", loaderOf<SplineBrushLoader>(),
     "PathIncrTime 0\nPathX {\n" + ramp + "}\nPathY {\n" + ramp + "}\n}\n", BLOCK_READ, nullptr,
     [](Effect& e) {
         // A zero step would never move the path time on, so the count stays at 0.
         EXPECT_EQ(spline(e).pathIncrTime, 0.0f);
         e.update(5.0f);
         EXPECT_EQ(spline(e).stampCount(), 0);
     }},
    {"spline: a negative step, no stamps", loaderOf<SplineBrushLoader>(),
     "PathIncrTime -0.1\nPathX {\n" + ramp + "}\nPathY {\n" + ramp + "}\n}\n", BLOCK_READ, nullptr,
     [](Effect& e) {
         // The negative step is stored as read, but it counts no stamps either.
         EXPECT_EQ(spline(e).pathIncrTime, -0.1f);
         e.update(5.0f);
         EXPECT_EQ(spline(e).stampCount(), 0);
     }},
    {"spline: a step that is not finite is not taken", loaderOf<SplineBrushLoader>(),
     "PathIncrTime nan\nPathIncrTime inf\n}\n", BLOCK_READ, nullptr,
     [](Effect& e) { EXPECT_FLOAT_EQ(spline(e).pathIncrTime, 0.1f); }},
    {"spline: unknown line", loaderOf<SplineBrushLoader>(), "Speed 1\n}\n", BLOCK_THROWN,
     "SplineBrushLoader unknown token:Speed 1", nullptr},

    {"dissolve: defaults, measured from the effect's start", loaderOf<DissolveBrushLoader>(),
     "Start 10\nEnd 20\n}\n", BLOCK_READ, nullptr,
     [](Effect& e) {
         // Init sets the time to the start of 10 s. Without an envelope, dissolve is (t − start) /
         // (end − start): at 15 s that is 5 / 10 = 0.5.
         auto& d = dissolve(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_DISSOLVE_BRUSH);
         EXPECT_EQ(e.getName(), "DissolveBrush");
         d.init();
         EXPECT_EQ(d.time, 10.0f);
         e.update(10.0f);
         EXPECT_FLOAT_EQ(d.dissolve, 0.0f);
         e.update(15.0f);
         EXPECT_FLOAT_EQ(d.dissolve, 0.5f);
         e.update(20.0f);
         EXPECT_FLOAT_EQ(d.dissolve, 1.0f);
     }},
    {"dissolve: a span of no length counts as passed", loaderOf<DissolveBrushLoader>(), "Start 5\nEnd 5\n}\n",
     BLOCK_READ, nullptr,
     [](Effect& e) {
         // Start and end are equal, so the span has no length, and dissolve reads 1 already at the
         // start time.
         e.update(5.0f);
         EXPECT_EQ(dissolve(e).dissolve, 1.0f);
     }},
    {"dissolve: the envelope", loaderOf<DissolveBrushLoader>(), "Brush \"none\"\nDissolve {\n" + ramp + "}\n}\n",
     BLOCK_READ, nullptr,
     [](Effect& e) {
         // The brush name "none" leaves the brush handle null, yet the block still reads.
         EXPECT_TRUE(dissolve(e).getBrush().isNull());
         e.update(2.5f);
         // With an envelope, dissolve follows it (0.25 at 2.5 s) rather than the start-to-end
         // span.
         EXPECT_FLOAT_EQ(dissolve(e).dissolve, 0.25f);
     }},
    {"dissolve: unknown line, no separator", loaderOf<DissolveBrushLoader>(), "Speed 1\n}\n", BLOCK_THROWN,
     "DissolveBrushLoader unknown tokenSpeed 1", nullptr},

    {"hermite: defaults; the tangent factor is -0.5", loaderOf<HermiteBrushLoader>(),
     "Spline {\nPoint 0 0 0\nPoint 1 100 0\nPoint 2 100 100\n}\n}\n", BLOCK_READ, nullptr,
     [](Effect& e) {
         // The points are (0,0), (100,0) and (100,100). The middle tangent is −0.5 × (next −
         // previous) = (−50, −50). Each end point uses its single neighbour's difference, which
         // also gives −50.
         auto& h = hermite(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_HERMITE_BRUSH);
         EXPECT_EQ(e.getName(), "HermiteBrush");
         EXPECT_EQ(h.numSegDivs, 20);
         EXPECT_EQ(h.brushSize, 128.0f);
         EXPECT_EQ(h.tension, 1.0f);
         h.init();
         ASSERT_EQ(h.getPoints().size(), 3u);
         EXPECT_FLOAT_EQ(h.getPoints()[1].tangentX, -0.5f * 100);
         EXPECT_FLOAT_EQ(h.getPoints()[1].tangentY, -0.5f * 100);
         EXPECT_FLOAT_EQ(h.getPoints()[0].tangentX, -0.5f * 100);
         EXPECT_FLOAT_EQ(h.getPoints()[2].tangentY, -0.5f * 100);
     }},
    {"hermite: every key; points in time order", loaderOf<HermiteBrushLoader>(),
     "Tension 0\nBias 0\nColor 1 0 0.5\nNumSegDivs 8\nBrushSize 64\nSpline {\nPoint 2 10 20\nPoint 1 30 40\n"
     "Point 1 50 60\n}\nDissolve {\n" + ramp + "}\n}\n",
     BLOCK_READ, nullptr,
     [](Effect& e) {
         auto& h = hermite(e);
         EXPECT_EQ(h.numSegDivs, 8);
         EXPECT_EQ(h.brushSize, 64.0f);
         EXPECT_EQ(h.color[2], 0.5f);
         // A Color line with three values leaves alpha at 1.
         EXPECT_EQ(h.color[3], 1.0f);
         // The points are held sorted by time. The point of time 2 moves last, and the two of time
         // 1 keep their written order.
         ASSERT_EQ(h.getPoints().size(), 3u);
         EXPECT_EQ(h.getPoints()[0].x, 30.0f); // equal times keep their order
         EXPECT_EQ(h.getPoints()[1].x, 50.0f);
         EXPECT_EQ(h.getPoints()[2].time, 2.0f);
         h.init();
         EXPECT_FLOAT_EQ(h.getPoints()[0].tangentX, 0.5f * 20); // factor 0.5
         EXPECT_NE(h.getDissolveTrack(), nullptr);
     }},
    {"hermite: a spline cut by the end of the stream keeps its points", loaderOf<HermiteBrushLoader>(),
     "Spline {\nPoint 0 1 2\nPoint 1 3 4\n", BLOCK_READ, nullptr,
     [](Effect& e) { EXPECT_EQ(hermite(e).getPoints().size(), 2u); }},
    {"hermite: no stamps per segment", loaderOf<HermiteBrushLoader>(), "NumSegDivs 0\n}\n", BLOCK_THROWN,
     "HermiteBrushLoader bad segment count:NumSegDivs 0", nullptr},
    {"hermite: a negative count", loaderOf<HermiteBrushLoader>(), "NumSegDivs -3\n}\n", BLOCK_THROWN,
     "HermiteBrushLoader bad segment count:NumSegDivs -3", nullptr},
    {"hermite: too many stamps per segment", loaderOf<HermiteBrushLoader>(), "NumSegDivs 100000\n}\n", BLOCK_THROWN,
     "HermiteBrushLoader bad segment count:NumSegDivs 100000", nullptr},
    {"hermite: unknown spline line", loaderOf<HermiteBrushLoader>(), "Spline {\nKnot 1 2 3\n}\n}\n", BLOCK_THROWN,
     "HermiteBrushLoader unknown spline token:Knot 1 2 3", nullptr},
    {"hermite: unknown line", loaderOf<HermiteBrushLoader>(), "Speed 1\n}\n", BLOCK_THROWN,
     "HermiteBrushLoader unknown token:Speed 1", nullptr},
};

TEST(BrushEffectTest, BlocksOfEveryBrush)
{
    for (const BrushCase& c : brushCases) {
        SCOPED_TRACE(c.title);
        // Each case builds a fresh loader from the factory. The unique_ptr deletes it at the end
        // of the iteration.
        std::unique_ptr<EffectLoader> loader(c.loader());
        std::unique_ptr<Effect> effect(loader->create());
        if (readBlockExpecting(*loader, *effect, c.block, c.outcome, c.thrown) && c.check)
            c.check(*effect);
        effect->release();
    }
}

TEST(BrushEffectTest, WrittenBlocksReadBackUnchanged)
{
    // Each expected part is searched for from where the previous one was found. This enforces the
    // order in which the writer emits the keys, not just their presence.
    struct Case {
        std::function<EffectLoader*()> loader;
        std::string block;
        std::vector<std::string> expected; // in this order
    } cases[] = {
        {loaderOf<DissolveBrushLoader>(), "Name \"d\"\nStart 1\nEnd 3\nDissolve {\n" + ramp + "}\n}\n",
         {"\tDrawMode\tNORMAL\n\tDissolve {\n"}},
        {loaderOf<HermiteBrushLoader>(),
         "Tension 0.5\nBias 0\nColor 1 0 0 1\nNumSegDivs 8\nBrushSize 64\nSpline {\nPoint 1 30 40\nPoint 0 10 20\n}\n}\n",
         {"\tTension\t0.5\n\tBias\t0\n\tColor\t1 0 0 1\n\tNumSegDivs\t8\n\tBrushSize\t64\n\tSpline {\n"
          "\t\tPoint\t0 10 20\n\t\tPoint\t1 30 40\n\t}\n}\n"}},
        {loaderOf<SplineBrushLoader>(),
         "Name \"s\"\nPathIncrTime 0.25\nBrushSize {\n" + ramp + "}\nBrushSize 16\nPathX {\n" + ramp +
             "}\nPathY {\n" + constant(240) + "}\nDissolve {\n" + ramp + "}\n}\n",
         {"SplineBrush {\n\tName\t\"s\"\n", "\tDrawMode\tNORMAL\n\tPathIncrTime\t0.25\n\tBrushSize {\n\t\t{ Envelope\n",
          "\t}\n\tBrushSize\t16\n\tPathX {\n\t\t{ Envelope\n", "\t}\n\tPathY {\n\t\t{ Envelope\n",
          "\t}\n\tDissolve {\n\t\t{ Envelope\n", "\t}\n}\n"}},
        {loaderOf<SplineBrushLoader>(), "PathIncrTime 0.25\nBrushSize 16\nPathX {\n" + ramp + "}\n}\n",
         {"\tPathIncrTime\t0.25\n\tBrushSize\t16\n\tPathX {\n\t\t{ Envelope\n"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<EffectLoader> loader(c.loader());
        std::unique_ptr<Effect> effect(loader->create());
        std::istringstream in(c.block);
        ASSERT_TRUE(loader->parseBlock(in, effect.get()));
        const std::string written = writtenAndReadBack(*loader, *effect);
        size_t at = 0;
        for (const std::string& part : c.expected) {
            // The search resumes at the start of the previous match, not its end, so consecutive
            // parts must not overlap in a way that moves a later part before it.
            at = written.find(part, at);
            ASSERT_NE(at, std::string::npos) << part << " in\n" << written;
        }
        effect->release();
    }
}

TEST(BrushEffectTest, PathsWithoutKeysOrStepsTooSmallToMoveDrawNoStamps)
{
    // A path envelope without keys has no start.
    SplineBrush brush;
    // Tracks 1 and 2 are the path tracks. Envelopes without keys give the path no start, so no
    // stamps are counted and render has nothing to draw.
    brush.setTrack(1, new Envelope);
    brush.setTrack(2, new Envelope);
    brush.update(5.0f);
    EXPECT_EQ(brush.stampCount(), 0);
    brush.render();

    // A step below the float spacing of the path's time never moves it on.
    std::istringstream late("{ Envelope\n1\nKey 0 1000000 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n");
    Envelope* x = new Envelope;
    ASSERT_TRUE(x->load(late));
    // For times of 1,000,000 and more, a float's spacing is at least 0.0625, far above 0.001.
    // Adding the step leaves the path time where it was.
    brush.setTrack(1, x);
    // The Y path gets its own copy of the X envelope rather than the same object.
    brush.setTrack(2, x->clone());
    brush.pathIncrTime = 0.001f;
    brush.update(2000000.0f);
    EXPECT_EQ(brush.stampCount(), 0);
    // A long stroke stops at the most stamps a frame draws.
    brush.pathIncrTime = 1.0f;
    // The count is read again after only the step changes, with no new update. A step of 1 over
    // the long span would exceed MAX_STAMPS, so the count is capped there.
    EXPECT_EQ(brush.stampCount(), SplineBrush::MAX_STAMPS);
}

TEST(BrushEffectTest, HermiteStampsPerSegmentAndElapsedTime)
{
    HermiteBrush brush;
    brush.numSegDivs = 20;
    brush.addPoint(0, 0, 0);
    brush.addPoint(100, 0, 10);
    brush.setEnd(10);
    brush.init();
    // With 2 points, 20 divisions per segment and an end of 10: at 10 s the one segment gives 20
    // stamps, plus 1 on the last point, for 21 in all. Centres are stored as x, y pairs, hence 2 ×
    // 21.
    brush.update(10.0f);
    // 20 stamps on the first segment at u = 0 .. 0.95, one on the last point.
    EXPECT_EQ(brush.stampCentres().size(), 2u * 21);
    brush.update(5.0f);
    // At 5 s, half the segment has passed, giving u = 0 .. 0.45, which is 10 stamps.
    EXPECT_EQ(brush.stampCentres().size(), 2u * 10);
    brush.update(-1.0f);
    // A time before the first point's time yields no stamps at all.
    EXPECT_TRUE(brush.stampCentres().empty());

    // Many points of one time: a frame stops at the most stamps it draws.
    HermiteBrush crowded;
    crowded.numSegDivs = HermiteBrush::MAX_SEG_DIVS;
    for (int i = 0; i < 100; ++i)
        crowded.addPoint(float(i), 0, 0);
    crowded.init();
    crowded.update(1.0f);
    // 99 segments of MAX_SEG_DIVS stamps each exceed MAX_STAMPS, so the list stops at that many x,
    // y pairs.
    EXPECT_EQ(crowded.stampCentres().size(), 2u * HermiteBrush::MAX_STAMPS);
}

// Pictures for the brushes: "dot" opaque white, "ramp" four columns of
// alpha 1/8, 3/8, 5/8, 7/8; and "four" from the fixture.
class BrushGLTest : public ImageEffectGLTest {
protected:
    void SetUp() override
    {
        ImageEffectGLTest::SetUp();
        // Both pictures use 16 bytes of RGBA: 2 × 2 × 4 for dot and 4 × 1 × 4 for ramp.
        addPicture("dot", "dot", 2, 2, new uint8_t[16]{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255});
        addPicture("ramp", "ramp", 4, 1, new uint8_t[16]{255, 255, 255, 32, 255, 255, 255, 96, 255, 255, 255, 160, 255, 255,
                                                 255, 224});
    }
    // A 64 by 64 target holding opaque black, current until endTarget.
    PBufferImage* beginTarget()
    {
        // The target is made once per test and reused. If it cannot be made, callers get null and
        // skip the test.
        if (!target)
            target = makeTarget("rt", 64, 64);
        if (!target)
            return nullptr;
        // Clearing to opaque black means any pixel no brush touches reads black with alpha 1.
        target->beginRender(64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return target;
    }
    void endTarget() { target->endRender(W, H); }
    // The colour at the overlay point (x, y) in the target's pixels; its
    // alpha is the brush's mask.
    void expectInTarget(float x, float y, RGBA colour)
    {
        // Maps overlay coordinates on 640 by 480 to the 64 by 64 target: (480, 280) becomes (48,
        // 37). Alpha is read but not compared here.
        RGBA got = readPixel(int(x * 64 / 640.0f), int(y * 64 / 480.0f));
        EXPECT_NEAR(got.r, colour.r, 3) << x << "," << y;
        EXPECT_NEAR(got.g, colour.g, 3) << x << "," << y;
        EXPECT_NEAR(got.b, colour.b, 3) << x << "," << y;
    }

    PBufferImage* target = nullptr;
};

TEST_F(BrushGLTest, DissolveRevealsThePixelsItsValueHasReached)
{
    // 10 s to 20 s without an envelope: half way, the brush columns of alpha
    // 1/8 and 3/8 (the left half) let the picture through.
    add(DissolveBrushLoader(), "Start 10\nEnd 20\nBrush \"ramp\"\nImage \"four\"\n}\n");
    // At 15 s dissolve is 0.5. Only the ramp columns of alpha 32 and 96 are at or below that, and
    // they cover the left half.
    frame(15.0f);
    expectAt(160, 120, RED);
    expectAt(160, 360, BLUE);
    expectAt(480, 120, BLACK);
    expectAt(480, 360, BLACK);
    frame(20.0f);
    expectAt(480, 120, GREEN);
    expectAt(480, 360, WHITE);
}

TEST_F(BrushGLTest, SplineStrokeKeepsThePictureWhereItHasBeen)
{
    if (!beginTarget())
        GTEST_SKIP() << "no render targets here";
    // Along y = 240 from x 0 to 640 over 10 s, 128 wide.
    const std::string path = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 640 10 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
    add(SplineBrushLoader(), "Start 0\nEnd 10\nBrush \"dot\"\nImage \"four\"\nBrushSize 128\nPathX {\n" + path +
                                 "}\nPathY {\n" + constant(240) + "}\n}\n");
    // Before the first step nothing is stamped: the picture covers everything.
    frame(0.05f);
    expectInTarget(160, 280, BLUE);
    expectInTarget(480, 280, WHITE);
    // Half way the stroke reaches x = 320 + 64: the black below shows there.
    glClear(GL_COLOR_BUFFER_BIT);
    frame(5.0f);
    // These points lie inside the 128-wide band (y 176 .. 304) behind the stroke's head at x =
    // 384, so they show the cleared black.
    expectInTarget(160, 260, BLACK);
    expectInTarget(300, 220, BLACK);
    expectInTarget(560, 280, WHITE);
    // y 420 and y 60 fall outside the band around y = 240, so the picture still shows there.
    expectInTarget(160, 420, BLUE);
    expectInTarget(160, 60, RED);
    endTarget();
}

TEST_F(BrushGLTest, NoDrawModeReadsTheDestinationAlpha)
{
    if (!beginTarget())
        GTEST_SKIP() << "no render targets here";
    // The same grey over destination alpha 0 (left) and 1 (right) comes out
    // the same in every draw mode: the Hermite brush's image, drawn in its
    // draw mode, is not masked by the stroke it leaves in the alpha.
    for (int mode = NORMAL; mode <= INVERT; ++mode) {
        SCOPED_TRACE(mode);
        glClearColor(0.2f, 0.2f, 0.2f, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // Only the right half (x 32 .. 63) gets the clear with alpha 1; the left half keeps alpha
        // 0.
        glScissor(32, 0, 32, 64);
        glClearColor(0.2f, 0.2f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        setBlendMode(static_cast<DrawMode>(mode));
        glColor4f(0.6f, 0.6f, 0.6f, 0.5f);
        drawFullQuad();
        // Blending is turned off before the next mode's clears and reads.
        glDisable(GL_BLEND);
        // Each pixel is read at the middle of its half of the target.
        RGBA left = readPixel(16, 32), right = readPixel(48, 32);
        EXPECT_NEAR(left.r, right.r, 1);
        EXPECT_NEAR(left.g, right.g, 1);
    }
    endTarget();
}

TEST_F(BrushGLTest, HermiteDrawsTheImageInItsDrawModeAndLeavesTheStrokeInTheAlpha)
{
    if (!beginTarget())
        GTEST_SKIP() << "no render targets here";
    addPicture("dim", "dim", 2, 2, new uint8_t[16]{0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255});
    // Over a (0, 0, 64) clear of alpha 0; half way the stroke (stamps 128
    // wide, of full alpha with the dissolve at 2) has reached x = 280 along
    // y = 240.
    const struct {
        const char* mode;
        const char* colour;
        RGBA onStroke, offStroke;
    } cases[] = {
        // The image over the whole overlay, the same on the stroke and off it.
        {"ADDITIVE", "1 1 1 1", {0, 0, 192, 255}, {0, 0, 192, 255}},
        {"NORMAL", "1 1 1 1", {0, 0, 128, 255}, {0, 0, 128, 255}},
        {"MULTIPLY", "1 1 1 1", {0, 0, 32, 0}, {0, 0, 32, 0}},
        // A transparent colour adds nothing: the stroke is left in the alpha.
        {"ADDITIVE", "1 1 1 0", {0, 0, 64, 255}, {0, 0, 64, 0}},
    };
    // Over the blue 64 of the clear, ADDITIVE with the picture's blue 128 gives 192. NORMAL
    // replaces it with 128, and MULTIPLY gives 64 × 128 / 255 ≈ 32.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.colour);
        // Clear to a blue of 64 with alpha 0, so any alpha of 255 read back comes from drawing.
        glClearColor(0, 0, 64 / 255.0f, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        add(HermiteBrushLoader(), std::string("Start 0\nEnd 10\nDrawMode ") + c.mode + "\nColor " + c.colour +
                                      "\nBrush \"dot\"\nImage \"dim\"\nTension 0\nBias 0\n"
                                      "Spline {\nPoint 0 0 240\nPoint 10 640 240\n}\nDissolve {\n" + constant(2) + "}\n}\n");
        frame(5.0f);
        for (const auto& at : {std::make_pair(80.0f, 240.0f), std::make_pair(560.0f, 240.0f),
                               std::make_pair(80.0f, 420.0f)}) {
            // Only (80, 240) counts as on the stroke, which has reached x = 280. (560, 240) lies
            // past its head, and (80, 420) lies off its line.
            const RGBA& due = at.first < 300 && at.second < 300 ? c.onStroke : c.offStroke;
            RGBA got = readPixel(int(at.first * 64 / 640.0f), int(at.second * 64 / 480.0f));
            EXPECT_NEAR(got.b, due.b, 3) << at.first << "," << at.second;
            EXPECT_NEAR(got.a, due.a, 3) << at.first << "," << at.second;
            // Neither the clear nor the picture has any red, so red must stay 0 in every mode.
            EXPECT_EQ(got.r, 0);
        }
        // Removing the brush before the next case keeps each frame to that case's brush alone.
        mgr->clear();
    }
    endTarget();
}

} // namespace
