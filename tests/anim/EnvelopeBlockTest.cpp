/*
 * Tests readEnvelopeBlock and writeEnvelopeBlock, which read an envelope from a stream and write
 * one framed by a named key line and a closing brace. Reading must stop at the envelope's own
 * closing line, null stands for any failed load, and written text must read back with the key line
 * taken off first.
 */
#include "anim/EnvelopeBlock.h"

#include "anim/Envelope.h"
#include "core/ScriptReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Two linear keys, value 0 at 0 s and value 1 at 2 s, so the value at 1 s is 0.5.
const char* const BLOCK = "\t{ Envelope\n\t\t2\n\t\tKey 0 0 3 0 0 0 0 0 0 0\n\t\tKey 1 2 3 0 0 0 0 0 0 0\n"
                          "\t\tBehaviors 1 1\n\t}\n";

// The key's own closing line stays in the stream for its caller.
TEST(EnvelopeBlockTest, ReadsTheEnvelopeAndLeavesTheKeysClosingLine)
{
    // The extra "}" stands for the enclosing key's closing line, which the reader must not
    // consume.
    std::istringstream in(std::string(BLOCK) + "}\nNext\n");
    std::unique_ptr<Envelope> envelope = readEnvelopeBlock(in);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->keyCount, 2);
    EXPECT_FLOAT_EQ(envelope->evaluate(1.0f), 0.5f);
    EXPECT_EQ(ScriptReader::readLine(in), "}");
}

TEST(EnvelopeBlockTest, AnEnvelopeThatDoesNotLoadGivesNull)
{
    const char* const bad[] = {
        "Key 0 0 3 0 0 0 0 0 0 0\n}\n",                          // no "{ Envelope"
        "{ Envelope\n1\nKey 0 0 9 0 0 0 0 0 0 0\n}\n",           // unknown span shape
        "{ Envelope\n1\nKey 0 0 3 0 0 0 0 0 0 0\nBehaviors 7 1\n}\n", // unknown behaviour
    };
    for (const char* text : bad) {
        std::istringstream in(text);
        EXPECT_FALSE(readEnvelopeBlock(in)) << text;
    }
}

TEST(EnvelopeBlockTest, WritesTheKeyAroundTheEnvelopeAndReadsBack)
{
    std::istringstream in(BLOCK);
    std::unique_ptr<Envelope> envelope = readEnvelopeBlock(in);
    ASSERT_TRUE(envelope);

    std::ostringstream nested;
    EXPECT_TRUE(writeEnvelopeBlock(nested, "Alpha", *envelope, 1, 2));
    std::ostringstream inside;
    envelope->write(inside, 2);
    // The key line takes the first indent and the envelope is written at the second.
    EXPECT_EQ(nested.str(), "\tAlpha {\n" + inside.str() + "\t}\n");

    std::ostringstream flat;
    EXPECT_TRUE(writeEnvelopeBlock(flat, "Transparency", *envelope, 2, 0));
    std::ostringstream unindented;
    envelope->write(unindented, 0);
    EXPECT_EQ(flat.str(), "\t\tTransparency {\n" + unindented.str() + "\t\t}\n");

    std::istringstream back(flat.str());
    // The caller consumes the key line itself, since the reader expects "{ Envelope" next.
    EXPECT_EQ(ScriptReader::readLine(back), "Transparency {");
    std::unique_ptr<Envelope> again = readEnvelopeBlock(back);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->keyCount, 2);
    EXPECT_EQ(ScriptReader::readLine(back), "}");
}

} // namespace
