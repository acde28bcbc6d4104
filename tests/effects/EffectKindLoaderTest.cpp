// The loaders of the clear, viewport, draw-buffer, image, post-processing,
// lines, invert and flash kinds: defaults, keys, refused lines, writers.
#include "anim/Envelope.h"
#include "effects/ChangeDrawBuffer.h"
#include "effects/ChangeViewport.h"
#include "effects/ClearBuffer.h"
#include "effects/EffectKinds.h"
#include "effects/EffectType.h"
#include "effects/FlashEffect.h"
#include "effects/ImageEffect.h"
#include "effects/InvertEffect.h"
#include "effects/LinesEffect.h"
#include "effects/PostProcessingEffect.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Linear from 0 at 0 s to 1 at 10 s.
const std::string ramp =
    "{ Envelope\n"
    "2\n"
    "Key 0 0 3 0 0 0 0 0 0 0\n"
    "Key 1 10 3 0 0 0 0 0 0 0\n"
    "Behaviors 1 1\n"
    "}\n";
// Says two keys, holds one: does not load.
const std::string broken = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\n}\n";

// READ means parseBlock returned true, REFUSED means it returned false, and THROWN means it raised
// std::runtime_error.
enum Outcome { READ, REFUSED, THROWN };

struct KindCase {
    const char* title;
    // The table holds a factory rather than a loader, so each case reads with a fresh loader.
    std::function<EffectLoader*()> loader;
    std::string block; // the lines after the head line
    Outcome outcome;
    // The text is compared exactly, so spacing and colons count; it is unused for READ and
    // REFUSED.
    const char* message; // the exception's text, for THROWN
    // Runs only when the block was read, and may be null.
    std::function<void(Effect&)> check;
};

// Returns a factory; the caller owns each loader it creates.
template <class Loader>
std::function<EffectLoader*()> loaderOf()
{
    return [] { return new Loader; };
}

// A dynamic_cast to a reference throws std::bad_cast when the effect is not of Kind, so a loader
// that creates the wrong kind fails the case.
template <class Kind>
Kind& as(Effect& e)
{
    return dynamic_cast<Kind&>(e);
}

// Exact float comparison; the test values (0.5, 0.25, whole numbers) are exactly representable.
void expectFour(const float* got, float a, float b, float c, float d)
{
    EXPECT_EQ(got[0], a);
    EXPECT_EQ(got[1], b);
    EXPECT_EQ(got[2], c);
    EXPECT_EQ(got[3], d);
}

const KindCase kindCases[] = {
    // ClearBuffer
    {"clear: defaults", loaderOf<ClearBufferLoader>(), "}\n", READ, "",
     [](Effect& e) {
         EXPECT_EQ(e.getTypeId(), EFFECT_CLEAR_BUFFER);
         EXPECT_EQ(as<ClearBuffer>(e).clearFlags, 0);
     }},
    {"clear: words anywhere, lines accumulate", loaderOf<ClearBufferLoader>(),
     "Clear DEPTH COLOR\nClear ACCUM\nName \"c\"\n}\n", READ, "",
     [](Effect& e) {
         // Flags collect across Clear lines, in any word order, and the Name line between them is
         // accepted.
         EXPECT_EQ(as<ClearBuffer>(e).clearFlags, ClearBuffer::COLOR | ClearBuffer::DEPTH | ClearBuffer::ACCUM);
         // glMask maps each flag to its GL buffer bit.
         EXPECT_EQ(as<ClearBuffer>(e).glMask(), unsigned(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT));
     }},
    {"clear: STENCIL alone", loaderOf<ClearBufferLoader>(), "Clear STENCIL\n}\n", READ, "",
     [](Effect& e) { EXPECT_EQ(as<ClearBuffer>(e).clearFlags, ClearBuffer::STENCIL); }},
    {"clear: no known buffer", loaderOf<ClearBufferLoader>(), "Clear PAPER\n}\n", THROWN,
     "ClearBuffer unknown buffer(s): Clear PAPER", nullptr},
    {"clear: unknown line", loaderOf<ClearBufferLoader>(), "Colour 1\n}\n", THROWN,
     "ClearBuffer unknown token: Colour 1", nullptr},

    // ChangeViewport
    {"viewport: defaults", loaderOf<ChangeViewportLoader>(), "}\n", READ, "",
     [](Effect& e) {
         auto& v = as<ChangeViewport>(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_CHANGE_VIEWPORT);
         // The default viewport is the whole 640 by 480 overlay.
         EXPECT_EQ(v.viewportX, 0);
         EXPECT_EQ(v.viewportY, 0);
         EXPECT_EQ(v.viewportWidth, 640);
         EXPECT_EQ(v.viewportHeight, 480);
     }},
    {"viewport: missing values take the overlay's by position", loaderOf<ChangeViewportLoader>(),
     "Viewport 1 2 3 4\nViewport 10 20\n}\n", READ, "",
     [](Effect& e) {
         auto& v = as<ChangeViewport>(e);
         // The second line replaces the first: 10 and 20 for x and y, and the missing width and
         // height go back to 640 and 480, not 3 and 4.
         EXPECT_EQ(v.viewportX, 10);
         EXPECT_EQ(v.viewportY, 20);
         EXPECT_EQ(v.viewportWidth, 640);
         EXPECT_EQ(v.viewportHeight, 480);
     }},
    {"viewport: unknown line", loaderOf<ChangeViewportLoader>(), "View 1\n}\n", THROWN,
     "ChangeViewportLoader unknown token: View 1", nullptr},

    // ChangeDrawBuffer
    {"draw buffer: defaults", loaderOf<ChangeDrawBufferLoader>(), "}\n", READ, "",
     [](Effect& e) {
         auto& c = as<ChangeDrawBuffer>(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_CHANGE_DRAW_BUFFER);
         // The default name is the kind's name, and the default target name is "Screen".
         EXPECT_EQ(e.getName(), "ChangeDrawBuffer");
         EXPECT_EQ(c.getTargetName(), "Screen");
         EXPECT_FALSE(c.cameraAspect);
         expectFour(c.clearColor, 0, 0, 0, 1);
         expectFour(c.clearAccum, 0, 0, 0, 1);
         EXPECT_EQ(c.clearDepth, 1.0f);
         EXPECT_EQ(c.clearStencil, 0);
         EXPECT_EQ(c.clearMask, 0u);
     }},
    {"draw buffer: every key", loaderOf<ChangeDrawBufferLoader>(),
     "RenderTarget \"glow\"\nCameraAspect yes\nColor 0.5 0.25 1 0\nAccum 1 2 3 4\nDepth 0.5\nStencil 7\n"
     "Clear COLOR_BUFFER STENCIL_BUFFER\n}\n",
     READ, "",
     [](Effect& e) {
         auto& c = as<ChangeDrawBuffer>(e);
         EXPECT_EQ(c.getTargetName(), "glow");
         EXPECT_TRUE(c.cameraAspect);
         expectFour(c.clearColor, 0.5f, 0.25f, 1, 0);
         expectFour(c.clearAccum, 1, 2, 3, 4);
         EXPECT_EQ(c.clearDepth, 0.5f);
         EXPECT_EQ(c.clearStencil, 7);
         EXPECT_EQ(c.clearMask, unsigned(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
     }},
    {"draw buffer: a Clear line rebuilds the mask; short lines keep fields", loaderOf<ChangeDrawBufferLoader>(),
     "Clear COLOR_BUFFER\nClear DEPTH_BUFFER ACCUM_BUFFER\nColor 0.5\nCameraAspect no\n}\n", READ, "",
     [](Effect& e) {
         auto& c = as<ChangeDrawBuffer>(e);
         // Each Clear line replaces the mask rather than adding to it, so COLOR_BUFFER from the
         // first line is gone; ClearBuffer, by contrast, accumulates.
         EXPECT_EQ(c.clearMask, unsigned(GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT));
         // "Color 0.5" sets only red; green, blue and alpha keep their defaults 0, 0 and 1.
         expectFour(c.clearColor, 0.5f, 0, 0, 1);
         EXPECT_FALSE(c.cameraAspect);
     }},
    {"draw buffer: unknown line, no blank after the colon", loaderOf<ChangeDrawBufferLoader>(), "Target 1\n}\n",
     THROWN, "ChangeDrawBufferLoader unknown token:Target 1", nullptr},

    // Image
    {"image: defaults", loaderOf<ImageEffectLoader>(), "}\n", READ, "",
     [](Effect& e) {
         auto& i = as<ImageEffect>(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_IMAGE);
         // By default: no image, the full overlay, scale 1, the whole texture, white, and no
         // tracks.
         EXPECT_TRUE(i.getImage().isNull());
         EXPECT_EQ(i.width, 640.0f);
         EXPECT_EQ(i.height, 480.0f);
         EXPECT_EQ(i.positionX, 0.0f);
         EXPECT_EQ(i.scaleX, 1.0f);
         EXPECT_EQ(i.scaleY, 1.0f);
         expectFour(i.texRect, 0, 0, 1, 1);
         expectFour(i.color, 1, 1, 1, 1);
         for (int k = 0; k < ImageEffect::TRACK_COUNT; ++k)
             EXPECT_EQ(i.getTrack(k), nullptr);
     }},
    {"image: TexRect before Rect, short lines keep fields, every envelope", loaderOf<ImageEffectLoader>(),
     "TexRect 0.25 0.5\nRect 320 240 100 50\nRect 10\nColor 0.5 0.5\nAlpha {\n" + ramp + "}\nPositionX {\n" + ramp +
         "}\nPositionY {\n" + ramp + "}\nPivotX {\n" + ramp + "}\nPivotY {\n" + ramp + "}\nRotation {\n" + ramp +
         "}\nScaleX {\n" + ramp + "}\nScaleY {\n" + ramp + "}\n}\n",
     READ, "",
     [](Effect& e) {
         auto& i = as<ImageEffect>(e);
         // Two values set the first two texture coordinates; the last two keep 1 and 1.
         expectFour(i.texRect, 0.25f, 0.5f, 1, 1);
         // "Rect 10" replaces only x; y, width and height stay 240, 100 and 50 from the earlier
         // Rect line.
         EXPECT_EQ(i.positionX, 10.0f);
         EXPECT_EQ(i.positionY, 240.0f);
         EXPECT_EQ(i.width, 100.0f);
         EXPECT_EQ(i.height, 50.0f);
         expectFour(i.color, 0.5f, 0.5f, 1, 1);
         for (int k = 0; k < ImageEffect::TRACK_COUNT; ++k)
             EXPECT_NE(i.getTrack(k), nullptr) << ImageEffect::trackKeys[k];
         // Each envelope drives its own field.
         e.update(5.0f);
         float* fields[] = {&i.color[3], &i.positionX, &i.positionY, &i.pivotX, &i.pivotY, &i.rotation, &i.scaleX, &i.scaleY};
         for (float* f : fields)
             EXPECT_FLOAT_EQ(*f, 0.5f);
     }},
    {"image: a broken envelope is dropped and reading goes on", loaderOf<ImageEffectLoader>(),
     "Rotation {\n" + broken + "}\nRect 1 2 3 4\n}\n", READ, "",
     [](Effect& e) {
         auto& i = as<ImageEffect>(e);
         // The broken Rotation envelope leaves its track null, yet the Rect line after it is still
         // read (width 3).
         EXPECT_EQ(i.rotationTrack, nullptr);
         EXPECT_EQ(i.width, 3.0f);
     }},
    {"image: an unknown image is logged, the rectangle stays untextured", loaderOf<ImageEffectLoader>(),
     "Image \"nowhere.png\"\n}\n", READ, "", [](Effect& e) { EXPECT_TRUE(as<ImageEffect>(e).getImage().isNull()); }},
    {"image: an unknown line is refused silently", loaderOf<ImageEffectLoader>(), "Speed 3\n}\n", REFUSED, "", nullptr},

    // PostProcessing
    {"post: defaults", loaderOf<PostProcessingEffectLoader>(), "}\n", READ, "",
     [](Effect& e) {
         auto& p = as<PostProcessingEffect>(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_POST_PROCESSING);
         EXPECT_EQ(p.getProgram(), 0u);
         EXPECT_TRUE(p.getShader().isNull());
         EXPECT_EQ(p.paramCount(), 0);
         EXPECT_EQ(p.width, 640.0f);
     }},
    {"post: image keys, program name kept, params in order", loaderOf<PostProcessingEffectLoader>(),
     "Rect 1 2 3 4\nProgram \"missing\"\nShader \"none\"\nParam {\nIndex 2\nValues 1 2 3 4\n}\n"
     "Param {\nValues 1 2 3 4\nValueB {\n" + ramp + "}\n}\nParam {\nIndex 5\n}\n}\n",
     READ, "",
     [](Effect& e) {
         auto& p = as<PostProcessingEffect>(e);
         EXPECT_EQ(p.width, 3.0f);
         // The name is kept even though no program by that name exists, so it can be written back;
         // the program id stays 0.
         EXPECT_EQ(p.getProgramName(), "missing");
         EXPECT_EQ(p.getProgram(), 0u);
         EXPECT_TRUE(p.getShader().isNull());
         // Parameters keep the order they had in the block.
         ASSERT_EQ(p.paramCount(), 3);
         const PostProcessingParam* a = p.firstParam();
         EXPECT_EQ(a->index, 2);
         expectFour(a->values, 1, 2, 3, 4);
         // With an envelope the Values line is ignored; no Index gives -1.
         const PostProcessingParam* b = a->next;
         // A Param with no Index gets index -1.
         EXPECT_EQ(b->index, -1);
         // Slot 1 holds the ValueB track.
         EXPECT_NE(b->valueTracks[1], nullptr);
         e.update(5.0f);
         // With an envelope, Values 1 2 3 4 is ignored: B takes the ramp's 0.5 at 5 s, and A, C
         // and D are 0.
         expectFour(b->values, 0, 0.5f, 0, 0);
         EXPECT_EQ(b->next->index, 5);
         // A Param with only an Index has all four values at 0.
         expectFour(b->next->values, 0, 0, 0, 0);
     }},
    {"post: a Param block cut by the end of the file still counts", loaderOf<PostProcessingEffectLoader>(),
     "Param {\nIndex 1\nValues 9", READ, "",
     [](Effect& e) {
         // The block ends with no closing braces and no final newline, yet it reads, and the Param
         // counts with its value 9.
         ASSERT_EQ(as<PostProcessingEffect>(e).paramCount(), 1);
         EXPECT_EQ(as<PostProcessingEffect>(e).firstParam()->values[0], 9.0f);
     }},
    {"post: an unknown line in a Param block refuses", loaderOf<PostProcessingEffectLoader>(),
     "Param {\nIndex 1\nScale 2\n}\n}\n", REFUSED, "", nullptr},
    {"post: a broken Param envelope refuses", loaderOf<PostProcessingEffectLoader>(),
     "Param {\nValueA {\n" + broken + "}\n}\n}\n", REFUSED, "", nullptr},
    {"post: an unknown line is refused silently", loaderOf<PostProcessingEffectLoader>(), "Speed 1\n}\n", REFUSED, "",
     nullptr},

    // Lines
    {"lines: defaults", loaderOf<LinesEffectLoader>(), "}\n", READ, "",
     [](Effect& e) {
         auto& l = as<LinesEffect>(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_LINES);
         // The defaults are 5 lines, speed 0, and every colour channel 0, alpha included.
         EXPECT_EQ(l.numLines, 5);
         EXPECT_EQ(l.speed, 0.0f);
         expectFour(l.color, 0, 0, 0, 0);
         EXPECT_EQ(l.getAlphaTrack(), nullptr);
     }},
    {"lines: AlphaSpeed before Speed, AlphaVariance before Variance", loaderOf<LinesEffectLoader>(),
     "NumLines 12\nAlphaSpeed 1\nAlphaVariance 2\nSpeed 3\nVariance 4\nColor 1 0.5\nAlpha {\n" + ramp + "}\n}\n",
     READ, "",
     [](Effect& e) {
         auto& l = as<LinesEffect>(e);
         // Each value lands in its own field (1, 2, 3, 4), so AlphaSpeed is not taken as Speed,
         // nor AlphaVariance as Variance.
         EXPECT_EQ(l.numLines, 12);
         EXPECT_EQ(l.alphaSpeed, 1.0f);
         EXPECT_EQ(l.alphaVariance, 2.0f);
         EXPECT_EQ(l.speed, 3.0f);
         EXPECT_EQ(l.variance, 4.0f);
         // Color with two values sets red and green; blue and alpha stay 0.
         expectFour(l.color, 1, 0.5f, 0, 0);
         EXPECT_NE(l.getAlphaTrack(), nullptr);
     }},
    {"lines: a broken envelope is dropped silently", loaderOf<LinesEffectLoader>(),
     "Alpha {\n" + broken + "}\nSpeed 2\n}\n", READ, "",
     [](Effect& e) {
         // The broken envelope is dropped without a refusal, and the following Speed line is still
         // read.
         EXPECT_EQ(as<LinesEffect>(e).getAlphaTrack(), nullptr);
         EXPECT_EQ(as<LinesEffect>(e).speed, 2.0f);
     }},
    {"lines: no lines", loaderOf<LinesEffectLoader>(), "NumLines 0\n}\n", THROWN,
     "LinesEffectLoader bad line count: NumLines 0", nullptr},
    {"lines: a negative count", loaderOf<LinesEffectLoader>(), "NumLines -3\n}\n", THROWN,
     "LinesEffectLoader bad line count: NumLines -3", nullptr},
    {"lines: an absurd count", loaderOf<LinesEffectLoader>(), "NumLines 2000000000\n}\n", THROWN,
     "LinesEffectLoader bad line count: NumLines 2000000000", nullptr},
    {"lines: unknown line", loaderOf<LinesEffectLoader>(), "Width 3\n}\n", THROWN,
     "LinesEffectLoader unknown token: Width 3", nullptr},

    // Invert
    {"invert: defaults", loaderOf<InvertEffectLoader>(), "}\n", READ, "",
     [](Effect& e) {
         auto& i = as<InvertEffect>(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_INVERT);
         // Invert's default draw mode, 4, is written back as DrawMode INVERT in the round trips
         // below.
         EXPECT_EQ(e.getDrawMode(), 4);
         EXPECT_EQ(i.rectWidth, 640.0f);
         EXPECT_EQ(i.rectHeight, 480.0f);
         e.update(1.0f);
         EXPECT_EQ(i.alpha, 1.0f); // no envelope: fully inverted
     }},
    {"invert: keys", loaderOf<InvertEffectLoader>(), "Rect 10 20 30\nAlpha {\n" + ramp + "}\nDrawMode NORMAL\n}\n",
     READ, "",
     [](Effect& e) {
         auto& i = as<InvertEffect>(e);
         EXPECT_EQ(i.rectX, 10.0f);
         EXPECT_EQ(i.rectY, 20.0f);
         EXPECT_EQ(i.rectWidth, 30.0f);
         // Three values keep the default height of 480.
         EXPECT_EQ(i.rectHeight, 480.0f);
         EXPECT_EQ(e.getDrawMode(), 0);
         e.update(2.5f);
         // The ramp gives 2.5 / 10 = 0.25.
         EXPECT_FLOAT_EQ(i.alpha, 0.25f);
     }},
    {"invert: an unknown line is refused silently", loaderOf<InvertEffectLoader>(), "Color 1 1 1\n}\n", REFUSED, "",
     nullptr},

    // Flash
    {"flash: defaults; without an envelope nothing shows", loaderOf<FlashEffectLoader>(), "Color 1 0 0 1\n}\n", READ,
     "",
     [](Effect& e) {
         auto& f = as<FlashEffect>(e);
         EXPECT_EQ(e.getTypeId(), EFFECT_FLASH);
         EXPECT_EQ(f.getAlphaTrack(), nullptr);
         e.update(1.0f);
         // With no envelope, the alpha reads 0 after an update even though the Color line gave 1.
         expectFour(f.color, 1, 0, 0, 0);
     }},
    {"flash: envelope", loaderOf<FlashEffectLoader>(), "Alpha {\n" + ramp + "}\nColor 0.5\n}\n", READ, "",
     [](Effect& e) {
         auto& f = as<FlashEffect>(e);
         e.update(5.0f);
         // "Color 0.5" sets only red; green and blue keep 1, and alpha comes from the ramp (0.5 at
         // 5 s).
         expectFour(f.color, 0.5f, 1, 1, 0.5f);
     }},
    {"flash: unknown line, no colon", loaderOf<FlashEffectLoader>(), "Rect 1 2\n}\n", THROWN,
     "FlashEffect unknown token Rect 1 2", nullptr},
};

TEST(EffectKindLoaderTest, BlocksOfEveryKind)
{
    for (const KindCase& c : kindCases) {
        SCOPED_TRACE(c.title);
        // Each case builds a new loader and a new effect, so no case carries state into the next.
        std::unique_ptr<EffectLoader> loader(c.loader());
        std::unique_ptr<Effect> effect(loader->create());
        ASSERT_NE(effect, nullptr);
        std::istringstream in(c.block);
        if (c.outcome == THROWN) {
            try {
                loader->parseBlock(in, effect.get());
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            // A thrown case has no check and moves straight to the next case.
            continue;
        }
        bool ok = loader->parseBlock(in, effect.get());
        EXPECT_EQ(ok, c.outcome == READ);
        // The check runs only after a successful read, and only when the case has one.
        if (ok && c.check)
            c.check(*effect);
        effect->release();
    }
}

TEST(EffectKindLoaderTest, TheTableListsTheKindsInRegistrationOrder)
{
    // The caller owns the returned loaders, so each one is deleted once its keyword has been
    // taken.
    std::vector<EffectLoader*> loaders = createEffectLoaders();
    std::vector<std::string> words;
    for (EffectLoader* loader : loaders) {
        words.push_back(loader->getKeyword());
        delete loader;
    }
    const std::vector<std::string> expected = {"Blocks", "Flash", "Image", "Invert", "Lines", "Stream", "TextFade",
        "Tunnel", "ClearBuffer", "Scene", "ChangeViewport", "ChangeDrawBuffer", "HermiteBrush", "DissolveBrush",
        "Text", "Diffusion", "SplineBrush", "PostProcessing", "Blur", "Glow"};
    // The comparison covers both the count and the order of the keywords.
    EXPECT_EQ(words, expected);
}

// Writes the effect, reads the text back with the loader of its keyword and
// writes the copy: both texts must be equal.
std::string writeReadWrite(Effect& effect, EffectLoader& loader)
{
    std::ostringstream first;
    EXPECT_TRUE(effect.write(first, 0));
    std::istringstream in(first.str());
    // The writer's first line is the keyword followed by " {"; reading it here leaves the loader
    // the lines after the head, as it expects.
    std::string head = ScriptReader::readLine(in);
    EXPECT_EQ(head, loader.getKeyword() + " {");
    std::unique_ptr<Effect> copy(loader.create());
    EXPECT_TRUE(loader.parseBlock(in, copy.get()));
    std::ostringstream second;
    EXPECT_TRUE(copy->write(second, 0));
    // Writing the copy must give the same text, so write and parse agree on every field the block
    // sets.
    EXPECT_EQ(second.str(), first.str());
    copy->release();
    return first.str();
}

struct RoundTrip {
    const char* title;
    std::function<EffectLoader*()> loader;
    std::string block;
    // Matched as a substring of the written text, tabs and newline included.
    const char* expectedLine; // one line the writer must emit
};

const RoundTrip roundTrips[] = {
    {"clear", loaderOf<ClearBufferLoader>(), "Name \"c\"\nStart 1\nEnd 2\nClear ACCUM COLOR STENCIL DEPTH\n}\n",
     "\tClear\tCOLOR DEPTH STENCIL ACCUM\n"},
    {"clear without buffers writes no Clear line", loaderOf<ClearBufferLoader>(), "Layer 3\n}\n", "\tLayer\t3\n"},
    {"viewport", loaderOf<ChangeViewportLoader>(), "Viewport 1 2 300 200\n}\n", "\tViewport\t1 2 300 200\n"},
    {"draw buffer", loaderOf<ChangeDrawBufferLoader>(),
     "RenderTarget \"glow\"\nCameraAspect yes\nColor 0.5 0.25 1 0\nAccum 1 2 3 4\nDepth 0.5\nStencil 7\n"
     "Clear ACCUM_BUFFER COLOR_BUFFER DEPTH_BUFFER STENCIL_BUFFER\n}\n",
     "\tClear\tCOLOR_BUFFER DEPTH_BUFFER STENCIL_BUFFER ACCUM_BUFFER \n"},
    {"image", loaderOf<ImageEffectLoader>(),
     "Name \"pic\"\nDrawMode ADDITIVE\nTexRect 0 1 1 0\nRect 320 240 100 50\nImage \"roundtrip-alias\"\nAlpha {\n" + ramp +
         "}\nScaleY {\n" + ramp + "}\nColor 0.5 0.25 1 0.75\n}\n",
     "\tImage\t\"roundtrip-alias\"\n"},
    {"post-processing writes the program's name", loaderOf<PostProcessingEffectLoader>(),
     "Rect 320 240 640 480\nProgram \"blurProgram\"\nParam {\nIndex 0\nValues 1 2 3 4\n}\n"
     "Param {\nIndex 3\nValueC {\n" + ramp + "}\nValueA {\n" + ramp + "}\n}\n}\n",
     "\tProgram\t\"blurProgram\"\n"},
    {"lines", loaderOf<LinesEffectLoader>(),
     "NumLines 9\nAlphaSpeed 1.5\nAlphaVariance 0.5\nSpeed 40\nVariance 20\nColor 1 1 0.5 0\nAlpha {\n" + ramp + "}\n}\n",
     "\tNumLines\t9\n"},
    {"invert", loaderOf<InvertEffectLoader>(), "Rect 10 20 30 40\nAlpha {\n" + ramp + "}\n}\n", "\tDrawMode\tINVERT\n"},
    {"flash", loaderOf<FlashEffectLoader>(), "Color 1 0.5 0 1\nAlpha {\n" + ramp + "}\n}\n", "\tColor\t1 0.5 0 1\n"},
};

TEST(EffectKindLoaderTest, WrittenBlocksReadBack)
{
    Image2D* picture = new Image2D;
    picture->setName("roundtrip.png");
    picture->setAlias("roundtrip-alias");
    // The picture is registered under an alias, so the image case resolves "roundtrip-alias" and
    // the writer emits that alias.
    ASSERT_TRUE(ImageMgr::instance->addImage(picture));
    for (const RoundTrip& r : roundTrips) {
        SCOPED_TRACE(r.title);
        std::unique_ptr<EffectLoader> loader(r.loader());
        std::unique_ptr<Effect> effect(loader->create());
        std::istringstream in(r.block);
        ASSERT_TRUE(loader->parseBlock(in, effect.get()));
        std::string text = writeReadWrite(*effect, *loader);
        EXPECT_NE(text.find(r.expectedLine), std::string::npos) << text;
        effect->release();
    }
    // The registry is emptied so the registered picture does not reach later tests.
    ImageMgr::instance->clear();
}

// An image without an alias is written by its name: "" would read back as
// the newest image without an alias.
TEST(EffectKindLoaderTest, AnImageWithoutAnAliasIsWrittenByItsName)
{
    Image2D* older = new Image2D;
    older->setName("older.png");
    ASSERT_TRUE(ImageMgr::instance->addImage(older));
    Image2D* newer = new Image2D;
    newer->setName("newer.png");
    // Neither image has an alias; the older one is registered first.
    ASSERT_TRUE(ImageMgr::instance->addImage(newer));
    const std::function<EffectLoader*()> loaders[] = {loaderOf<ImageEffectLoader>(),
        loaderOf<PostProcessingEffectLoader>()};
    for (const auto& makeLoader : loaders) {
        std::unique_ptr<EffectLoader> loader(makeLoader());
        SCOPED_TRACE(loader->getKeyword());
        std::unique_ptr<Effect> effect(loader->create());
        std::istringstream in("Image \"older.png\"\n}\n");
        ASSERT_TRUE(loader->parseBlock(in, effect.get()));
        // Looking up "older.png" by file name finds the older image, not the newest one.
        ASSERT_EQ(static_cast<ImageEffect*>(effect.get())->getImage().get(), older);

        std::ostringstream out;
        ASSERT_TRUE(effect->write(out, 0));
        // Without an alias, the writer falls back to the image's name.
        EXPECT_NE(out.str().find("\tImage\t\"older.png\"\n"), std::string::npos) << out.str();
        std::istringstream back(out.str());
        ScriptReader::readLine(back);
        std::unique_ptr<Effect> copy(loader->create());
        ASSERT_TRUE(loader->parseBlock(back, copy.get()));
        // Read back by name, the copy resolves to the same older image.
        EXPECT_EQ(static_cast<ImageEffect*>(copy.get())->getImage().get(), older);
        copy->release();
        effect->release();
    }
    ImageMgr::instance->clear();
}

TEST(EffectKindLoaderTest, ImageWriterLayout)
{
    ImageEffect effect;
    effect.setName("logo");
    effect.setStart(1);
    effect.setEnd(2);
    effect.texRect[1] = 0.5f;
    effect.positionX = 320;
    effect.positionY = 240;
    std::ostringstream out;
    ASSERT_TRUE(effect.write(out, 0));
    // Every field is written in a fixed order, defaults included (Layer 0, DrawMode NORMAL, white
    // Color); the block has no envelope lines because the effect has no tracks.
    EXPECT_EQ(out.str(),
        "Image {\n"
        "\tName\t\"logo\"\n"
        "\tStart\t1\n"
        "\tEnd\t2\n"
        "\tLayer\t0\n"
        "\tDrawMode\tNORMAL\n"
        "\tTexRect\t0 0.5 1 1\n"
        "\tRect\t320 240 640 480\n"
        "\tColor\t1 1 1 1\n"
        "}\n");
}

} // namespace
