// The blocks kind: its block and writer, the tiles it builds from the
// seeded generator, and the picture scattered and assembled on the window.
#include "EffectBlockTable.h"
#include "EffectKindGLFixture.h"
#include "core/Random.h"
#include "effects/BlocksEffect.h"
#include "effects/EffectType.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

// Envelope text that the loaders fail to read. The closure case below expects a Blocks block that
// nests it to be refused as a whole.
const std::string broken = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\n}\n";

// One table row holds the block text given to the loader, the outcome readBlockExpecting must see,
// and the message expected when reading throws. It also holds an optional check, which runs on the
// read effect only when reading succeeded.
struct BlocksCase {
    const char* title;
    std::string block;
    BlockOutcome outcome;
    const char* thrown;
    std::function<void(BlocksEffect&)> check;
};

// A dynamic_cast to a reference throws std::bad_cast if the loader built another kind of effect,
// so a wrong kind fails the case instead of reading unrelated fields.
BlocksEffect& blocksOf(Effect& e)
{
    return dynamic_cast<BlocksEffect&>(e);
}

TEST(BlocksEffectTest, Blocks)
{
    const BlocksCase cases[] = {
        {"defaults", "}\n", BLOCK_READ, nullptr,
         [](BlocksEffect& b) {
             EXPECT_EQ(b.getTypeId(), EFFECT_BLOCKS);
             EXPECT_EQ(b.rows, 4);
             EXPECT_EQ(b.cols, 4);
             EXPECT_EQ(b.distance, 1.0f);
             EXPECT_EQ(b.position.x, 0.0f);
             EXPECT_EQ(b.getClosureTrack(), nullptr);
             EXPECT_EQ(b.width, 640.0f); // the image keys' defaults
         }},
        {"every key, the image keys first", "Rect 10 20 300 200\nRows 3\nCols 5\nPosition 1 2 3\nDistance 40\n"
                                            "Closure {\n" + ramp + "}\nColor 1 0 0 1\n}\n",
         BLOCK_READ, nullptr,
         [](BlocksEffect& b) {
             EXPECT_EQ(b.positionX, 10.0f);
             EXPECT_EQ(b.height, 200.0f);
             EXPECT_EQ(b.rows, 3);
             EXPECT_EQ(b.cols, 5);
             EXPECT_EQ(b.position.y, 2.0f);
             EXPECT_EQ(b.position.z, 3.0f);
             EXPECT_EQ(b.distance, 40.0f);
             EXPECT_NE(b.getClosureTrack(), nullptr); // the keys after it still belong to the block
             EXPECT_EQ(b.color[1], 0.0f);
             b.init();
             // 3 rows by 5 columns gives 15 tiles. The tiles exist only after init; reading the
             // block only sets the counts.
             EXPECT_EQ(b.getBlocks().size(), 15u);
         }},
        {"short lines keep the fields", "Position 5\nRows many\n}\n", BLOCK_READ, nullptr,
         [](BlocksEffect& b) {
             // "Position 5" fills x alone and leaves y at 0. "Rows many" leaves rows at its
             // default of 4. Neither line makes the read fail.
             EXPECT_EQ(b.position.x, 5.0f);
             EXPECT_EQ(b.position.y, 0.0f);
             EXPECT_EQ(b.rows, 4);
         }},
        {"no rows: no tiles", "Rows 0\n}\n", BLOCK_READ, nullptr,
         [](BlocksEffect& b) {
             EXPECT_EQ(b.rows, 0);
             b.init();
             EXPECT_TRUE(b.getBlocks().empty());
         }},
        {"negative columns: no tiles", "Cols -2\n}\n", BLOCK_READ, nullptr,
         [](BlocksEffect& b) {
             EXPECT_EQ(b.cols, -2);
             b.init();
             EXPECT_TRUE(b.getBlocks().empty());
         }},
        {"too many tiles: both sides scaled down at init", "Rows 1000\nCols 1000\n}\n", BLOCK_READ, nullptr,
         [](BlocksEffect& b) {
             b.init();
             // 1000 by 1000 asks for 1,000,000 tiles. Init scales both sides down to 256 by 256,
             // whose 65,536 tiles are exactly MAX_BLOCKS.
             EXPECT_EQ(b.rows, 256);
             EXPECT_EQ(b.cols, 256);
             EXPECT_EQ(b.getBlocks().size(), size_t(BlocksEffect::MAX_BLOCKS));
         }},
        {"too many tiles in one row", "Rows 1\nCols 2000000000\n}\n", BLOCK_READ, nullptr,
         [](BlocksEffect& b) {
             // A single row keeps rows at 1, and only the column count is clamped to MAX_BLOCKS.
             b.init();
             EXPECT_EQ(b.rows, 1);
             EXPECT_EQ(b.cols, BlocksEffect::MAX_BLOCKS);
         }},
        {"too many tiles in one column", "Rows 2000000000\nCols 1\n}\n", BLOCK_READ, nullptr,
         [](BlocksEffect& b) {
             b.init();
             EXPECT_EQ(b.rows, BlocksEffect::MAX_BLOCKS);
             EXPECT_EQ(b.cols, 1);
         }},
        {"the most tiles kept", "Rows 128\nCols 512\n}\n", BLOCK_READ, nullptr,
         [](BlocksEffect& b) {
             // 128 × 512 = 65,536 tiles, exactly the limit, so neither side is changed.
             b.init();
             EXPECT_EQ(b.rows, 128);
             EXPECT_EQ(b.cols, 512);
         }},
        {"a broken closure envelope gives the block up", "Closure {\n" + broken + "}\n}\n", BLOCK_REFUSED, nullptr,
         nullptr},
        {"an unknown line throws without the line", "Speed 3\n}\n", BLOCK_THROWN, "BlocksEffect unknown token",
         nullptr},
    };
    // Each case gets a fresh loader and effect, so fields set by one block cannot carry into the
    // next.
    for (const BlocksCase& c : cases) {
        SCOPED_TRACE(c.title);
        BlocksEffectLoader loader;
        std::unique_ptr<Effect> effect(loader.create());
        // The check runs only when the read ended as expected and the case has a check; refused
        // and thrown cases stop here.
        if (readBlockExpecting(loader, *effect, c.block, c.outcome, c.thrown) && c.check)
            c.check(blocksOf(*effect));
        effect->release();
    }
}

TEST(BlocksEffectTest, WrittenBlockReadsBackUnchanged)
{
    BlocksEffectLoader loader;
    const std::string written = blockWrittenAndReadBack(loader, "Name \"b\"\nRect 1 2 3 4\nRows 2\nCols 3\n"
        "Position 1 2 3\nDistance 0.5\nClosure {\n" + ramp + "}\n}\n");
    // rfind with position 0 can match only at the start, so this checks that the written text
    // begins with the kind's header.
    EXPECT_EQ(written.rfind("Blocks {\n", 0), 0u);
    EXPECT_NE(written.find("\tRows\t2\n\tCols\t3\n\tPosition\t1 2 3\n\tDistance\t0.5\n\tClosure {\n"), std::string::npos)
        << written;
}

TEST(BlocksEffectTest, ACountSetOutsideTheLoaderBuildsNoTiles)
{
    // Built without a loader, so init meets a zero row count that no block text supplied.
    BlocksEffect effect;
    effect.rows = 0;
    // Init still reports success with no tiles. Update and render then run over the empty list,
    // and the test passes if neither of them fails.
    EXPECT_TRUE(effect.init());
    EXPECT_TRUE(effect.getBlocks().empty());
    effect.update(1.0f);
    effect.render();
}

TEST_F(ImageEffectGLTest, BlocksScatteredThenAssembled)
{
    // Four tiles of 160 by 120 with their bottom-left corner at (160, 120),
    // flying in from (320, 240) over 10 s.
    seedRandom(7);
    BlocksEffect* effect = static_cast<BlocksEffect*>(
        add(BlocksEffectLoader(), "Start 0\nEnd 10\nImage \"four\"\nRect 160 120 320 240\nRows 2\nCols 2\n"
                                  "Position 320 240 0\nDistance 50\nClosure {\n" + ramp + "}\n}\n"));
    // Reseeding with 7 replays the sequence drawn when the effect was added, so p holds each
    // tile's factor in tile order.
    seedRandom(7);
    float p[4];
    for (float& factor : p)
        factor = 1.0f + float(random0To32767()) * 0.00006103702f;
    ASSERT_EQ(effect->getBlocks().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(effect->getBlocks()[i].startAngle, p[i] * 360.0f) << i;

    // Closure 0: each tile moved along the direction of its top-right corner
    // from the point; the bottom-left one has its corner on the point and stays.
    frame(0.0f);
    // The top-left tile's centre is (240, 300). Its top-right corner (320, 360) lies straight
    // above the point (320, 240), so the tile moves 50·p[0] along +y only. For the top-right tile,
    // the corner offset is (160, 120) with length 200, which gives the unit vector (0.8, 0.6) and
    // the moves 40·p[1] and 30·p[1].
    expectAt(240, 300 + 50 * p[0], {255, 0, 0, 255});
    expectAt(400 + 40 * p[1], 300 + 30 * p[1], {0, 255, 0, 255});
    expectAt(240, 180, {0, 0, 255, 255});
    expectAt(400 + 50 * p[3], 180, {255, 255, 255, 255});
    // At closure 0 no tile has started turning back, so every angle is still its start angle of at
    // least 360.
    for (const BlocksEffect::Block& b : effect->getBlocks())
        EXPECT_GE(b.angle, 360.0f);

    // Closure 1: the picture assembled in its rectangle, turned back to 0.
    clearTo(0, 0, 0);
    frame(10.0f);
    expectAt(200, 320, {255, 0, 0, 255});
    expectAt(440, 320, {0, 255, 0, 255});
    expectAt(200, 140, {0, 0, 255, 255});
    expectAt(440, 140, {255, 255, 255, 255});
    // (100, 240) lies left of the rectangle's x of 160, and (320, 420) lies above its top at 360.
    // Both keep the cleared black.
    expectAt(100, 240, {0, 0, 0, 255});
    expectAt(320, 420, {0, 0, 0, 255});
    for (const BlocksEffect::Block& b : effect->getBlocks())
        EXPECT_EQ(b.angle, 0.0f);
}

} // namespace
