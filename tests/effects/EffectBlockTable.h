#pragma once

// Reading one block of a kind in the table-driven loader tests.
#include "effects/Effect.h"
#include "effects/EffectLoader.h"

#include <gtest/gtest.h>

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
            if (thrown)
                EXPECT_STREQ(e.what(), thrown);
        }
        return false;
    }
    bool ok = loader.parseBlock(in, &effect);
    EXPECT_EQ(ok, outcome == BLOCK_READ);
    return ok;
}
