// The Stream effect and its video texture on AVI files the test writes:
// keys, the frame shown at each show time, seeks both ways, fading, files
// that are no good.
#include "EffectBlockTable.h"
#include "app/Extensions.h"
#include "core/ScriptReader.h"
#include "effects/EffectMgr.h"
#include "effects/StreamEffect.h"
#include "effects/VideoTexture.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "video/AviWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace {

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;
const int FRAMES = 64;

class StreamEffectTest : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
        dir = new TempDir;
        aviwriter::VideoOptions o;  // 25 frames per second of its own
        o.width = 126;
        o.height = 94;
        o.frames = FRAMES;
        o.codec = aviwriter::Codec::Mpeg4;
        o.keyInterval = 10;
        ASSERT_TRUE(aviwriter::writeNumberedVideo(dir->file("clip.avi"), o));
        const std::string good = readWholeFile(dir->file("clip.avi"));
        // The header and the start of the frame list, but no frame.
        dir->write("noframes.avi", good.substr(0, good.find("movi") + 4));
        std::string unknown = good;
        for (size_t at = unknown.find("FMP4"); at != std::string::npos && at < 2000; at = unknown.find("FMP4", at))
            unknown.replace(at, 4, "ZZZZ");
        dir->write("unknown.avi", unknown);
        ASSERT_TRUE(aviwriter::writeSoundOnlyAvi(dir->file("sound.avi")));
        dir->write("text.avi", "RIFF not a video at all");
        // 40000 s a frame (the stream's scale 1000000 at its rate 25):
        // 64 frames are 29.6 days, past 2^31 milliseconds.
        std::string slow = good;
        const size_t scale = slow.find("strh") + 28;
        for (int i = 0; i < 4; ++i)
            slow[scale + size_t(i)] = char((1000000u >> (8 * i)) & 0xff);
        dir->write("slow.avi", slow);
        // The third of four frames dropped: an empty chunk.
        o.frames = 4;
        o.dropped = {2};
        ASSERT_TRUE(aviwriter::writeNumberedVideo(dir->file("dropped.avi"), o));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        GLTest::SetUp();
        saved = EffectMgr::instance;
        mgr = std::make_unique<EffectMgr>();
        mgr->setScreenSize(W, H);
        mgr->setKeepExpired(true);  // as the demo has it
    }
    void TearDown() override
    {
        mgr.reset();
        EffectMgr::instance = saved;
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }

    static std::string clip(const char* name = "clip.avi") { return dir->file(name); }

    // The effect of one block's lines; null when the loader refused them.
    std::unique_ptr<StreamEffect> load(const std::string& block, bool* read = nullptr)
    {
        StreamEffectLoader loader;
        std::unique_ptr<StreamEffect> effect(static_cast<StreamEffect*>(loader.create()));
        std::istringstream in(block);
        bool ok = loader.parseBlock(in, effect.get());
        if (read)
            *read = ok;
        return effect;
    }
    StreamEffect* add(const std::string& block)
    {
        bool read = false;
        std::unique_ptr<StreamEffect> effect = load(block, &read);
        EXPECT_TRUE(read);
        effect->init();
        StreamEffect* raw = effect.get();
        mgr->addEffect(effect.release());
        return raw;
    }
    // One show frame at the time.
    void frame(float time)
    {
        now = time;
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        mgr->update(time);
        mgr->render();
    }
    // Show frames 1/100 s apart after the last one, up to the time.
    void playTo(float to)
    {
        const float from = now;
        for (int i = 1; from + float(i) * 0.01f <= to + 1e-4f; ++i)
            frame(from + float(i) * 0.01f);
    }
    // The window shows frame k's pattern, upright, over the whole overlay.
    void expectShows(int k)
    {
        SCOPED_TRACE("frame " + std::to_string(k));
        for (int bit = 0; bit < 8; ++bit) {
            aviwriter::Point p = aviwriter::bitCellCentre(bit, W, H);
            uint8_t v = (k >> bit) & 1 ? 255 : 0;
            expectPixel(p.x, H - 1 - p.y, {v, v, v, 255}, 60);
        }
        for (int band = 0; band < 3; ++band) {
            aviwriter::Point p = aviwriter::bandCentre(band, W, H);
            expectPixel(p.x, H - 1 - p.y,
                {uint8_t(band == 0 ? 255 : 0), uint8_t(band == 1 ? 255 : 0), uint8_t(band == 2 ? 255 : 0), 255}, 60);
        }
    }

    static TempDir* dir;
    EffectMgr* saved = nullptr;
    std::unique_ptr<EffectMgr> mgr;
    float now = 0;
};

TempDir* StreamEffectTest::dir = nullptr;

const std::string halfAlpha = "{ Envelope\n1\nKey 0.5 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";

} // namespace

TEST_F(StreamEffectTest, KeysDefaultsAndTheVideoOpenedAsItsLineIsRead)
{
    std::unique_ptr<StreamEffect> plain = load("Start 1\n}\n");
    EXPECT_EQ(plain->getTypeId(), 14);
    EXPECT_EQ(plain->getVideo(), nullptr);
    EXPECT_EQ(plain->rectX, 0);
    EXPECT_EQ(plain->rectWidth, 640);
    EXPECT_EQ(plain->rectHeight, 480);
    EXPECT_EQ(plain->texRect[1], 1);
    EXPECT_EQ(plain->texRect[3], 0);

    bool read = false;
    std::unique_ptr<StreamEffect> s = load("Name \"v\"\nTexRect 0.1 0.2\nRect 10 20 300\n"
                                           "Stream \"" + clip() + "\"\nAlpha { \n" + halfAlpha + "}\n}\n", &read);
    EXPECT_TRUE(read);
    EXPECT_EQ(s->getName(), "v");
    // Values missing from a line leave their fields as they were.
    EXPECT_FLOAT_EQ(s->texRect[0], 0.1f);
    EXPECT_FLOAT_EQ(s->texRect[1], 0.2f);
    EXPECT_FLOAT_EQ(s->texRect[2], 1.0f);
    EXPECT_FLOAT_EQ(s->texRect[3], 0.0f);
    EXPECT_EQ(s->rectX, 10);
    EXPECT_EQ(s->rectY, 20);
    EXPECT_EQ(s->rectWidth, 300);
    EXPECT_EQ(s->rectHeight, 480);
    ASSERT_NE(s->getAlphaTrack(), nullptr);
    VideoTexture* video = s->getVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getName(), clip());
    EXPECT_EQ(video->getWidth(), 256);
    EXPECT_EQ(video->getHeight(), 256);
    EXPECT_EQ(video->getFrameCount(), FRAMES);
    EXPECT_EQ(video->getCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(video->getFrameDuration(), 0.04f);
    EXPECT_FLOAT_EQ(video->getFrameRate(), 0.96f);  // one frame per 1/24 s
    EXPECT_NE(video->getTexture(), Image::NO_TEXTURE);
    s->release();
    EXPECT_EQ(s->getVideo(), nullptr);
    EXPECT_EQ(s->getAlphaTrack(), nullptr);

    // "Alpha {" also reads without its trailing blank.
    s = load("Alpha {\n" + halfAlpha + "}\n}\n", &read);
    EXPECT_TRUE(read);
    EXPECT_NE(s->getAlphaTrack(), nullptr);
    // A line that is no key ends the script's reading, without an exception.
    load("Colour 1 1 1\n}\n", &read);
    EXPECT_FALSE(read);
}

TEST_F(StreamEffectTest, VideosThatDoNotOpenAreRefusedAtTheirLine)
{
    // No file, no frames (the time per frame would be 0 / 0), no video
    // stream, a codec nobody decodes, no video at all; the log says why.
    const struct {
        const char* name;
        const char* logged;
    } cases[] = {
        {"missing.avi", "unable to open video \"%s\": the file cannot be opened"},
        {"noframes.avi", "video \"%s\" has no frames"},
        {"sound.avi", "unable to open video \"%s\": the file holds no video stream"},
        {"unknown.avi", "unable to decode video \"%s\""},
        {"text.avi", "unable to open video \"%s\": the file is no AVI file the video library can read"},
    };
    for (const auto& c : cases) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        bool read = true;
        LogCapture log;
        std::unique_ptr<StreamEffect> s = load("Stream \"" + clip(name) + "\"\n}\n", &read);
        char logged[512];
        std::snprintf(logged, sizeof logged, c.logged, clip(name).c_str());
        EXPECT_NE(log.text().find(logged), std::string::npos) << logged;
        EXPECT_FALSE(read);
        EXPECT_EQ(s->getVideo(), nullptr);
        // Such an effect draws nothing.
        s->update(1.0f);
        frame(0.0f);
        s->render();
        expectPixel(W / 2, H / 2, {0, 0, 255, 255});
    }
    VideoTexture video;
    EXPECT_FALSE(video.open(clip("noframes.avi"), 256, 256));
    EXPECT_FALSE(video.isOpen());
    video.advance(1.0f);
    video.uploadFrame();
}

TEST_F(StreamEffectTest, ShowsFrameKAtStartPlusKTwentyFourths)
{
    StreamEffect* s = add("Start 10\nEnd 100\nStream \"" + clip() + "\"\n}\n");
    VideoTexture* video = s->getVideo();
    ASSERT_NE(video, nullptr);
    // The first update counts 0.001 s; the first step comes after 1/24 s.
    frame(10.0f);
    EXPECT_EQ(video->getCurrentFrame(), 0);
    EXPECT_NEAR(video->getAccumulator(), 0.001f * 0.96f, 1e-6f);
    expectShows(0);
    for (int k : {1, 5, 13, 40, 63}) {
        playTo(10.0f + float(k) / 24.0f + 0.01f);
        EXPECT_EQ(video->getCurrentFrame(), k);
        expectShows(k);
    }
    // It loops: frame 64 is frame 0 again, read back from the file's start.
    playTo(10.0f + 66.0f / 24.0f + 0.01f);
    EXPECT_EQ(video->getCurrentFrame(), 2);
    expectShows(2);
}

TEST_F(StreamEffectTest, LongAndDroppedFramesKeepTheFilesFrameGrid)
{
    // However long a frame lasts in the file, the effect steps one frame a
    // 1/24 s of show time.
    StreamEffect* s = add("Start 10\nEnd 100\nStream \"" + clip("slow.avi") + "\"\n}\n");
    VideoTexture* video = s->getVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getFrameCount(), FRAMES);
    EXPECT_FLOAT_EQ(video->getFrameDuration(), 40000.0f);
    EXPECT_FLOAT_EQ(video->getFrameRate(), 960000.0f);
    frame(10.0f);
    playTo(10.0f + 1.0f / 24.0f + 0.01f);
    EXPECT_EQ(video->getCurrentFrame(), 1);
    expectShows(1);

    // A dropped frame shows the one before, and the frames after it keep their times.
    mgr->clear();
    s = add("Start 20\nEnd 100\nStream \"" + clip("dropped.avi") + "\"\n}\n");
    video = s->getVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getFrameCount(), 4);
    frame(20.0f);
    const int shown[] = {0, 1, 1, 3, 0};
    for (int k = 1; k <= 4; ++k) {
        playTo(20.0f + float(k) / 24.0f + 0.01f);
        EXPECT_EQ(video->getCurrentFrame(), k % 4);
        expectShows(shown[k]);
    }
}

TEST_F(StreamEffectTest, SeeksBothWaysKeepTheVideoGoing)
{
    StreamEffect* s = add("Start 0\nEnd 100\nStream \"" + clip() + "\"\n}\n");
    VideoTexture* video = s->getVideo();
    ASSERT_NE(video, nullptr);
    frame(20.0f);
    playTo(20.0f + 20.0f / 24.0f + 0.01f);
    ASSERT_EQ(video->getCurrentFrame(), 20);

    // Back 8 s: no frame is stepped backwards, and the next step comes
    // within a frame's time (the accumulator stays at 0 or above).
    frame(12.0f);
    EXPECT_EQ(video->getCurrentFrame(), 20);
    EXPECT_GE(video->getAccumulator(), 0.0f);
    playTo(12.0f + 1.0f / 24.0f + 0.01f);
    EXPECT_EQ(video->getCurrentFrame(), 21);
    expectShows(21);

    // Forward 29 s: one frame per update, never more, and no more than one
    // loop of frames queued.
    frame(41.0f);
    EXPECT_EQ(video->getCurrentFrame(), 22);
    EXPECT_LE(video->getAccumulator(), 63 * 0.04f + 1e-4f);
    frame(41.01f);
    EXPECT_EQ(video->getCurrentFrame(), 23);
    expectShows(23);
    // The queue drains within a second; then the video steps at 24 frames
    // per second of show time again.
    playTo(42.02f);
    int steps = 0;
    for (int i = 1; i <= 50; ++i) {
        const int before = video->getCurrentFrame();
        frame(42.02f + float(i) * 0.01f);
        steps += video->getCurrentFrame() != before;
    }
    EXPECT_NEAR(steps, 12, 1);
    expectShows(video->getCurrentFrame());
}

TEST_F(StreamEffectTest, RectangleAndAlphaFade)
{
    StreamEffect* s = add("Start 0\nEnd 100\nRect 0 0 320 480\nStream \"" + clip() + "\"\nAlpha { \n" + halfAlpha + "}\n}\n");
    frame(1.0f);
    EXPECT_FLOAT_EQ(s->getAlpha(), 0.5f);
    // Red band at half alpha over blue in the left half; the right half untouched.
    aviwriter::Point red = aviwriter::bandCentre(0, W / 2, H);
    expectPixel(red.x, H - 1 - red.y, {128, 0, 128, 255}, 30);
    expectPixel(3 * W / 4, H / 2, {0, 0, 255, 255});

    // At alpha 0 nothing is drawn.
    mgr->clear();
    add("Start 0\nEnd 100\nStream \"" + clip() + "\"\nAlpha { \n"
        "{ Envelope\n1\nKey 0 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n}\n");
    frame(1.0f);
    expectPixel(W / 2, H / 2, {0, 0, 255, 255});
}

TEST_F(StreamEffectTest, CloseReleasesTheFrameGetterAndTheStream)
{
    VideoTexture video;
    ASSERT_TRUE(video.open(clip(), 256, 256));
    EXPECT_TRUE(video.isOpen());
    EXPECT_TRUE(video.hasFrameGetter());
    video.close();
    EXPECT_FALSE(video.isOpen());
    EXPECT_FALSE(video.hasFrameGetter());
    // Opened again, it works as new.
    ASSERT_TRUE(video.open(clip(), 256, 256));
    video.advance(0.05f);
    EXPECT_EQ(video.getCurrentFrame(), 1);
}

TEST_F(StreamEffectTest, WrittenBlockReadsBack)
{
    std::unique_ptr<StreamEffect> s = load("Name \"film\"\nStart 2\nEnd 9\nTexRect 0 0.9 1 0.1\nRect 5 6 7 8\n"
                                           "Stream \"" + clip() + "\"\nAlpha { \n" + halfAlpha + "}\n}\n");
    ASSERT_NE(s->getVideo(), nullptr);
    StreamEffectLoader loader;
    const std::string written = writtenAndReadBack(loader, *s);
    EXPECT_EQ(written.rfind("Stream {\n", 0), 0u);
    EXPECT_NE(written.find("\tStream\t\"" + clip() + "\"\n"), std::string::npos);
    EXPECT_NE(written.find("\tTexRect\t0 0.9 1 0.1\n"), std::string::npos);
}
