#pragma once

// Reading one block of a kind in the table-driven loader tests.
#include "effects/Effect.h"
#include "effects/EffectLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

enum BlockOutcome { BLOCK_READ, BLOCK_REFUSED, BLOCK_THROWN };

// Reads the block's lines (after its head) into the effect and expects the
// outcome; for BLOCK_THROWN the exception's text. True when the block was read.
inline bool readBlockExpecting(EffectLoader& loader, Effect& effect, const std::string& block, BlockOutcome outcome,
                               const char* thrown = nullptr)
{
    std::istringstream in(block);
    if (outcome == BLOCK_THROWN) {
        try {
            loader.parseBlock(in, &effect);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            if (thrown) {
                EXPECT_STREQ(e.what(), thrown);
            }
        }
        return false;
    }
    bool ok = loader.parseBlock(in, &effect);
    EXPECT_EQ(ok, outcome == BLOCK_READ);
    return ok;
}

// The effect's block as written; its head read back by the loader and
// written again gives the same text.
inline std::string writtenAndReadBack(EffectLoader& loader, Effect& effect)
{
    std::ostringstream first;
    EXPECT_TRUE(effect.write(first, 0));
    std::istringstream back(first.str());
    ScriptReader::readLine(back);
    std::unique_ptr<Effect> copy(loader.create());
    EXPECT_TRUE(loader.parseBlock(back, copy.get()));
    std::ostringstream second;
    EXPECT_TRUE(copy->write(second, 0));
    EXPECT_EQ(second.str(), first.str());
    copy->release();
    return first.str();
}

// The block's lines (after its head) read into a new effect of the loader,
// then written and read back as by writtenAndReadBack.
inline std::string blockWrittenAndReadBack(EffectLoader& loader, const std::string& block)
{
    std::unique_ptr<Effect> effect(loader.create());
    std::istringstream in(block);
    EXPECT_TRUE(loader.parseBlock(in, effect.get()));
    const std::string written = writtenAndReadBack(loader, *effect);
    effect->release();
    return written;
}
