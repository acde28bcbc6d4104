/*
 * Feeds block text through FakeEffectLoader and the base EffectLoader using string streams, and
 * checks what each line sets on the effect and what the stream still holds after the block. A
 * table covers the common keys, keys found inside a line, draw-mode words, values that fail to
 * scan, input that ends early and nested Visible envelopes. Other tests cover refused lines,
 * thrown errors, the visibility threshold and a write-then-read round trip. FakeEffect::calls is
 * static, so each test empties it before returning.
 */
#include "FakeEffect.h"

#include "anim/Envelope.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// A one-key envelope that the table expects to hide the effect at 5 s; the round-trip test also
// reads it back with one key.
const char* const hiddenEnvelope =
    "{ Envelope\n"
    "1\n"
    "Key 0 0 0 0 0 0 0 0 0 0\n"
    "Behaviors 1 1\n"
    "}\n";

// A two-key envelope that the table expects to show the effect at 5 s, so a second Visible block
// can be told apart from the first.
const char* const shownEnvelope =
    "{ Envelope\n"
    "2\n"
    "Key 1 0 3 0 0 0 0 0 0 0\n"
    "Key 1 10 3 0 0 0 0 0 0 0\n"
    "Behaviors 1 1\n"
    "}\n";

struct BlockCase {
    const char* title;
    std::string block; // the lines after the opening "Fake {" line
    const char* name;
    float start;
    float end;
    int layer;
    // The rows expect 0 for NORMAL, 1 for ADDITIVE and 3 for MULTIPLY; the writer test prints 4 as
    // INVERT and reads it back as 4.
    int drawMode;
    float speed;
    int visibleAt5; // -1 no envelope, 0 hidden, 1 shown
    std::string rest; // what the stream still holds afterwards
};

// Keys are found anywhere in a line and tried in a fixed order. "FadeEnd 7" sets End, and
// "DrawMode NORMAL ADDITIVE" gives 0 because NORMAL is checked first. In the unknown-word row, the
// later PURPLE line is what leaves 0.
const BlockCase blockCases[] = {
    {"every common key and a kind key",
     "Name \"Intro\"\nStart 1.5\nEnd 4\nLayer -2\nDrawMode ADDITIVE\nSpeed 3\n}\nNext",
     "Intro", 1.5f, 4, -2, 1, 3, -1, "Next"},
    {"TAB between key and value; comments cut",
     "Start\t2 ; begins\nEnd\t3\n}\n", "", 2, 3, 0, 0, 0, -1, ""},
    {"Name is tested before End, so a name holding \"End \" is a name",
     "Name \"The End is near\"\n}\n", "The End is near", 0, 0, 0, 0, 0, -1, ""},
    {"a kind key containing a common key goes to the common reader",
     "FadeEnd 7\n}\n", "", 0, 7, 0, 0, 0, -1, ""},
    {"draw mode words: MULTIPLY", "DrawMode MULTIPLY\n}\n", "", 0, 0, 0, 3, 0, -1, ""},
    {"draw mode words: NORMAL is tested before ADDITIVE", "DrawMode NORMAL ADDITIVE\n}\n", "", 0, 0, 0, 0, 0, -1, ""},
    {"draw mode words: an unknown word sets NORMAL", "DrawMode INVERT\nDrawMode PURPLE\n}\n", "", 0, 0, 0, 0, 0, -1, ""},
    {"a value that does not scan leaves the field alone", "Start 2\nStart soon\nLayer x\n}\n", "", 2, 0, 0, 0, 0, -1, ""},
    {"a block cut short by the end of the file is kept", "Name \"Cut\"\nEnd 9", "Cut", 0, 9, 0, 0, 0, -1, ""},
    {"Visible reads the envelope and the closing line",
     std::string("Visible {\n") + hiddenEnvelope + "}\nLayer 4\n}\n", "", 0, 0, 4, 0, 0, 0, ""},
    {"a second Visible replaces the first",
     std::string("Visible {\n") + hiddenEnvelope + "}\nVisible {\n" + shownEnvelope + "}\n}\n", "", 0, 0, 0, 0, 0, 1, ""},
};

TEST(EffectLoaderTest, CommonKeysAndBlockEnds)
{
    for (const BlockCase& c : blockCases) {
        SCOPED_TRACE(c.title);
        FakeEffectLoader loader;
        std::unique_ptr<Effect> effect(loader.create());
        std::istringstream in(c.block);
        ASSERT_TRUE(loader.parseBlock(in, effect.get()));
        EXPECT_EQ(effect->getName(), c.name);
        EXPECT_EQ(effect->getStart(), c.start);
        EXPECT_EQ(effect->getEnd(), c.end);
        EXPECT_EQ(effect->getLayer(), c.layer);
        EXPECT_EQ(effect->getDrawMode(), c.drawMode);
        EXPECT_EQ(static_cast<FakeEffect*>(effect.get())->speed, c.speed);
        if (c.visibleAt5 < 0) {
            EXPECT_EQ(effect->getVisibleTrack(), nullptr);
        } else {
            ASSERT_NE(effect->getVisibleTrack(), nullptr);
            effect->updateVisibility(5.0f);
            EXPECT_EQ(effect->isVisible(), c.visibleAt5 == 1);
        }
        std::string rest;
        // Reading up to a NUL takes everything that follows; the first row expects "Next", so
        // parseBlock stops right after its own closing line.
        std::getline(in, rest, '\0');
        EXPECT_EQ(rest, c.rest);
    }
    FakeEffect::calls.clear();
}

TEST(EffectLoaderTest, UnknownLinesStopTheBlock)
{
    // The base reader refuses a line it does not know: the block fails.
    EffectLoader base("Plain");
    // The base loader creates nothing, so a FakeEffect is parsed instead.
    EXPECT_EQ(base.create(), nullptr);
    FakeEffect effect;
    std::istringstream in("Start 1\nColor 1 0 0\nEnd 2\n}\n");
    // Start 1 is applied before the Color line fails the block, and End 2 after it is never read,
    // so End stays 0.
    EXPECT_FALSE(base.parseBlock(in, &effect));
    EXPECT_EQ(effect.getStart(), 1.0f);
    EXPECT_EQ(effect.getEnd(), 0.0f);

    // A kind that throws names the line.
    FakeEffectLoader loader;
    std::istringstream bad("Colour 1\n}\n");
    try {
        loader.parseBlock(bad, &effect);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "FakeEffect unknown token: Colour 1");
    }
    FakeEffect::calls.clear();
}

TEST(EffectLoaderTest, BadVisibleEnvelopeThrows)
{
    // Each text breaks the envelope in a different way: a count of 2 with only one Key line, a Key
    // line with no opening, and input that ends right after the Visible opening.
    const char* const bad[] = {
        "Visible {\n{ Envelope\n2\nKey 0 0 0 0 0 0 0 0 0 0\n}\n}\n", // too few keys
        "Visible {\nKey 0 0 0 0 0 0 0 0 0 0\n}\n",                   // no envelope start
        "Visible {\n",                                               // end of file
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        FakeEffectLoader loader;
        FakeEffect effect;
        std::istringstream in(text);
        try {
            loader.parseBlock(in, &effect);
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "EffectLoader::onToken() unable to load visible track");
        }
        // A failed load leaves no partial track behind.
        EXPECT_EQ(effect.getVisibleTrack(), nullptr);
    }
    FakeEffect::calls.clear();
}

TEST(EffectLoaderTest, VisibilityIsStrictlyAboveZero)
{
    FakeEffect effect;
    // With no track at all, the effect is visible.
    effect.updateVisibility(3.0f);
    EXPECT_TRUE(effect.isVisible());

    // Linear from 0 at 0 s to 1 at 1 s: 0.0 hides, anything above shows.
    Envelope* envelope = new Envelope;
    EnvelopeKey* k0 = new EnvelopeKey(0.0f, 0.0f, 0, 0, 0, 0, 0, 0, 0);
    EnvelopeKey* k1 = new EnvelopeKey(1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0);
    k0->shape = k1->shape = Envelope::SHAPE_LINEAR;
    envelope->addKey(k0);
    envelope->addKey(k1);
    effect.setVisibleTrack(envelope);
    effect.updateVisibility(0.0f);
    // The value 0 at 0 s hides and 0.5 at 0.5 s shows, so only values above zero count as visible.
    EXPECT_FALSE(effect.isVisible());
    effect.updateVisibility(0.5f);
    EXPECT_TRUE(effect.isVisible());

    EXPECT_TRUE(effect.release());
    EXPECT_EQ(effect.getVisibleTrack(), nullptr);
    FakeEffect::calls.clear();
}

TEST(EffectLoaderTest, WriterOutputReadsBack)
{
    FakeEffect effect;
    effect.setName("Title");
    effect.setStart(1.25f);
    effect.setEnd(7.0f);
    effect.setLayer(-3);
    effect.setDrawMode(4);
    effect.speed = 0.5f;
    std::ostringstream plain;
    // Level 1 puts one tab before the opening and closing lines and two before each key. A TAB
    // separates key and value, and 7.0f prints as 7.
    ASSERT_TRUE(effect.write(plain, 1));
    EXPECT_EQ(plain.str(),
              "\tFake {\n"
              "\t\tName\t\"Title\"\n"
              "\t\tStart\t1.25\n"
              "\t\tEnd\t7\n"
              "\t\tLayer\t-3\n"
              "\t\tDrawMode\tINVERT\n"
              "\t\tSpeed\t0.5\n"
              "\t}\n");

    std::istringstream hidden(hiddenEnvelope);
    Envelope* envelope = new Envelope;
    envelope->load(hidden);
    effect.setVisibleTrack(envelope);
    std::ostringstream out;
    ASSERT_TRUE(effect.write(out, 0));
    EXPECT_NE(out.str().find("\tVisible {\n\t\t{ Envelope\n"), std::string::npos);

    // Read it back: skip the opening line as the script loader would.
    std::istringstream in(out.str());
    // parseBlock expects the opening "Fake {" line to be consumed already.
    EXPECT_NE(ScriptReader::readLine(in).find("Fake {"), std::string::npos);
    FakeEffectLoader loader;
    std::unique_ptr<Effect> copy(loader.create());
    ASSERT_TRUE(loader.parseBlock(in, copy.get()));
    EXPECT_EQ(copy->getName(), "Title");
    EXPECT_EQ(copy->getStart(), 1.25f);
    EXPECT_EQ(copy->getEnd(), 7.0f);
    EXPECT_EQ(copy->getLayer(), -3);
    EXPECT_EQ(copy->getDrawMode(), 4);
    EXPECT_EQ(static_cast<FakeEffect*>(copy.get())->speed, 0.5f);
    ASSERT_NE(copy->getVisibleTrack(), nullptr);
    EXPECT_EQ(copy->getVisibleTrack()->keyCount, 1);
    std::string rest;
    std::getline(in, rest, '\0');
    EXPECT_EQ(rest, "");
    // The copy is destroyed first, so whatever its destruction adds to FakeEffect::calls is
    // cleared as well.
    copy.reset();
    FakeEffect::calls.clear();
}

} // namespace
