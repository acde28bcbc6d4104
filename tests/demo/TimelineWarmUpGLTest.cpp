#include "demo/TimelineWarmUp.h"

#include "app/Extensions.h"
#include "core/Random.h"
#include "demo/DemoApp.h"
#include "effects/EffectMgr.h"
#include "effects/EffectScriptLoader.h"
#include "effects/SceneEffect.h"
#include "math/Noise.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "render/ImageMgr.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "sg/special/LensFlare.h"

#include "support/GLTestContext.h"
#include "tools/ShowFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// Records the times it is updated at and the image registry's clock then;
// drawing changes state that the warm-up must give back.
class StateChangingEffect : public Effect {
public:
    StateChangingEffect(float from, float to) : Effect(TYPE_FOR_TESTS)
    {
        setStart(from);
        setEnd(to);
    }
    bool write(std::ostream&, int) const override { return true; }
    void update(float time) override
    {
        updates.push_back(time);
        imageTimes.push_back(ImageMgr::instance->currentTime);
        random0To32767();
    }
    void render() override
    {
        if (!slowRenders.empty()) {
            if (slowRenders.front())
                std::this_thread::sleep_for(SLOW_RENDER);
            slowRenders.pop_front();
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glTranslatef(1.0f, 2.0f, 3.0f);
        glMatrixMode(GL_TEXTURE);
        glScalef(2.0f, 2.0f, 2.0f);
        glMatrixMode(GL_MODELVIEW);
        glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
        // Letterboxed, as a viewport effect sets it.
        CameraMgr::instance->setViewport(32, 18);
        glViewport(0, 6, 32, 18);
        // What no attribute bit keeps: another unit's texture matrix, an
        // environment parameter of the programs.
        if (GL_ARB_multitexture_Flag) {
            glActiveTextureARB(GL_TEXTURE1_ARB);
            glMatrixMode(GL_TEXTURE);
            glTranslatef(0.5f, 0.0f, 0.0f);
            glActiveTextureARB(GL_TEXTURE0_ARB);
            glMatrixMode(GL_MODELVIEW);
        }
        if (GL_ARB_vertex_program_Flag)
            glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, 1.0f, 2.0f, 3.0f, 4.0f);
    }

    static constexpr int TYPE_FOR_TESTS = 98;
    std::vector<float> updates;
    std::vector<float> imageTimes;
    // Whether each next render takes as long as a compile (in the test's
    // measure); the renders after these are plain.
    std::deque<bool> slowRenders;
    static constexpr std::chrono::milliseconds SLOW_RENDER{350};
};

class TimelineWarmUpGLTest : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
    }
    void SetUp() override
    {
        GLTest::SetUp();
        saved = EffectMgr::instance;
        timeline = std::make_unique<EffectMgr>();
    }
    void TearDown() override
    {
        timeline.reset();
        EffectMgr::instance = saved;
        GLTest::TearDown();
    }

    EffectMgr* saved = nullptr;
    std::unique_ptr<EffectMgr> timeline;
};

bool isIdentity(GLenum matrix)
{
    GLfloat m[16];
    glGetFloatv(matrix, m);
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    return true;
}

TEST_F(TimelineWarmUpGLTest, FirstFramesOfEachWindowAndOfTheFirstChangeToEachCameraInTimeOrder)
{
    timeline->addEffect(new StateChangingEffect(20.0f, 30.0f));
    timeline->addEffect(new StateChangingEffect(0.0f, 10.0f));
    // Within half a frame of the first: drawn by its frames.
    timeline->addEffect(new StateChangingEffect(0.005f, 3.0f));
    // Shorter than two frames: its first only.
    timeline->addEffect(new StateChangingEffect(5.0f, 5.01f));
    auto* scene = new SceneEffect;
    scene->setStart(40.0f);
    scene->setEnd(50.0f);
    scene->addSyncro("first", 40.0f);
    scene->addSyncro("second", 45.0f);
    // Back to cameras already drawn: nothing more.
    for (float time = 46.0f; time < 50.0f; time += 0.5f)
        scene->addSyncro(time < 48.0f ? "first" : "second", time);
    timeline->addEffect(scene);

    const std::vector<float> times = TimelineWarmUp::frameTimes(*timeline);
    // A window's first two frames and one a tenth of a second in.
    const std::vector<float> expected = {
        0.0f,  FRAME,         0.1f, // the window from 0.005 s: within half a frame of each
        5.0f,                       // its first only
        20.0f, 20.0f + FRAME, 20.1f,
        40.0f, 40.0f + FRAME, 40.1f,
        45.0f, 45.0f + FRAME, 45.1f, // the first change to the second camera
    };
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_FLOAT_EQ(times[i], expected[i]) << "frame " << i;
}

TEST_F(TimelineWarmUpGLTest, AnotherPassOnlyOverTheFramesThatCompiledAndTheFrameBeforeEach)
{
    constexpr bool SLOW = true, PLAIN = false;
    struct Case {
        const char* what;
        std::deque<bool> slowRenders;
        int passes;
        std::vector<float> updates;
    };
    const Case cases[] = {
        {"none compiled", {}, 2, {1.0f, 1.5f, 2.0f}},
        {"the first", {SLOW}, 2, {1.0f, 1.5f, 2.0f, 1.0f}},
        {"the middle one", {PLAIN, SLOW}, 2, {1.0f, 1.5f, 2.0f, 1.0f, 1.5f}},
        {"the last", {PLAIN, PLAIN, SLOW}, 2, {1.0f, 1.5f, 2.0f, 1.5f, 2.0f}},
        {"the first and the last", {SLOW, PLAIN, SLOW}, 2, {1.0f, 1.5f, 2.0f, 1.0f, 1.5f, 2.0f}},
        {"the last, then the one before it", {PLAIN, PLAIN, SLOW, SLOW}, 3,
         {1.0f, 1.5f, 2.0f, 1.5f, 2.0f, 1.5f}},
        {"the first in every pass, two passes at most", {SLOW, PLAIN, PLAIN, SLOW}, 2, {1.0f, 1.5f, 2.0f, 1.0f}},
        {"one pass only", {SLOW, SLOW, SLOW}, 1, {1.0f, 1.5f, 2.0f}},
    };
    // Far above what the test's plain frames take once the driver has
    // compiled for them, however busy the machine.
    const std::chrono::milliseconds compiling{300};
    const std::vector<float> times = {1.0f, 1.5f, 2.0f};
    timeline->addEffect(new StateChangingEffect(0.0f, 10.0f));
    TimelineWarmUp::drawFrames(*timeline, times);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        timeline = std::make_unique<EffectMgr>();
        auto* effect = new StateChangingEffect(0.0f, 10.0f);
        effect->slowRenders = c.slowRenders;
        timeline->addEffect(effect);
        TimelineWarmUp::drawFrames(*timeline, times, c.passes, compiling);
        EXPECT_EQ(effect->updates, c.updates);
    }
}

TEST_F(TimelineWarmUpGLTest, DrawsAtEachTimeAndGivesTheStateBack)
{
    auto* effect = new StateChangingEffect(0.0f, 10.0f);
    timeline->addEffect(effect);
    auto* later = new StateChangingEffect(1.2f, 10.0f);
    timeline->addEffect(later);
    // Gone by the second frame, on a timeline that deletes what expires.
    auto* expiring = new StateChangingEffect(0.5f, 1.2f);
    timeline->addEffect(expiring);
    ASSERT_FALSE(timeline->keepsExpired());
    CameraMgr::instance->setViewport(GLTestContext::WIDTH, GLTestContext::HEIGHT);
    glViewport(0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT);
    ImageMgr::instance->currentTime = 7.0f;
    seedRandom(99);
    const unsigned int random = randomState();
    if (GL_ARB_vertex_program_Flag)
        glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, 0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    if (GL_ARB_multitexture_Flag) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glMatrixMode(GL_MODELVIEW);
    }

    // A vertex array set and off, as a loaded show may leave it.
    static const GLfloat corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glDisableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);

    TimelineWarmUp::drawFrames(*timeline, {1.0f, 1.5f});

    EXPECT_EQ(effect->updates, (std::vector<float>{1.0f, 1.5f}));
    EXPECT_EQ(effect->imageTimes, (std::vector<float>{1.0f, 1.5f}));
    EXPECT_EQ(ImageMgr::instance->currentTime, 7.0f);
    EXPECT_EQ(randomState(), random);
    // Every effect waits again in the order they were added, and what
    // expires is deleted again from then on.
    EXPECT_EQ(expiring->updates, (std::vector<float>{1.0f}));
    EXPECT_EQ(timeline->getActive().count, 0);
    ASSERT_EQ(timeline->getPending().count, 3);
    EXPECT_EQ(timeline->getPending().first->value, effect);
    EXPECT_EQ(timeline->getPending().first->next->value, later);
    EXPECT_EQ(timeline->getPending().last->value, expiring);
    EXPECT_FALSE(timeline->keepsExpired());
    // The cameras' viewport size and the viewport as before.
    EXPECT_EQ(CameraMgr::instance->width, GLTestContext::WIDTH);
    EXPECT_EQ(CameraMgr::instance->height, GLTestContext::HEIGHT);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)),
              (std::vector<GLint>{0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // The vertex array as it was.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    GLint size = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &size);
    EXPECT_EQ(pointer, static_cast<const void*>(corners));
    EXPECT_EQ(size, 2);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0, mode = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(isIdentity(GL_PROJECTION_MATRIX));
    EXPECT_TRUE(isIdentity(GL_TEXTURE_MATRIX));
    EXPECT_TRUE(isIdentity(GL_MODELVIEW_MATRIX));
    if (GL_ARB_multitexture_Flag) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        EXPECT_TRUE(isIdentity(GL_TEXTURE_MATRIX));
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    if (GL_ARB_vertex_program_Flag) {
        GLfloat parameter[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        glGetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, 3, parameter);
        EXPECT_EQ(parameter[0], 0.0f);
        EXPECT_EQ(parameter[3], 0.0f);
    }
    // What the frames drew is cleared away in the clear colour in force.
    GLubyte pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- the sample show's scene segments, with the warm-up and without ----

// The segments whose nodes carry state from frame to frame: deformed and
// morphed meshes, particle systems, a flock and an IK arm, metaballs and a
// lens flare, sparks; the third part's clear below them.
const char* const SEGMENTS =
    "Include \"data\\effect\\deform.effect\"\n"
    "Include \"data\\effect\\particles.effect\"\n"
    "Include \"data\\effect\\motion.effect\"\n"
    "Include \"data\\effect\\specials.effect\"\n"
    "Include \"data\\effect\\extras.effect\"\n"
    "Include \"data\\effect\\ending.effect\"\n";

// The segments' cuts, whose first frames the comparison takes closely.
const float CUTS[] = {136.0f, 160.0f, 168.0f, 176.0f, 184.0f};

struct ShowRun {
    std::vector<std::vector<RGBA>> frames;
    int images = 0;
    int shaders = 0;
};

// The show times to draw, ascending: a frame every quarter second from just
// before the first segment to the end, and every twentieth of a second over
// each cut's first half second.
std::vector<float> comparedTimes()
{
    std::vector<float> times;
    for (float time = 135.9f; time <= 192.0f; time += 0.25f)
        times.push_back(time);
    for (float cut : CUTS)
        for (int frame = 0; frame < 10; ++frame)
            times.push_back(cut + 0.05f * float(frame) + 0.01f);
    std::sort(times.begin(), times.end());
    return times;
}

// The largest difference of any channel of any pixel of two frames.
int largestDifference(const std::vector<RGBA>& a, const std::vector<RGBA>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max({largest, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g),
                            std::abs(a[i].b - b[i].b)});
    return largest;
}

class TimelineWarmUpShowGLTest : public TimelineWarmUpGLTest {
protected:
    void SetUp() override
    {
        TimelineWarmUpGLTest::SetUp();
        cwd = std::filesystem::current_path();
    }
    void TearDown() override
    {
        unload();
        std::filesystem::current_path(cwd);
        TimelineWarmUpGLTest::TearDown();
    }

    // Every registry emptied as at the program's close.
    static void unload() { DemoApp().shutdown(); }

    // Loads the shader script and the segments as the demo does, draws the
    // warm-up's frames when asked, then a frame at each time.
    ShowRun play(bool warmUp, const std::vector<float>& times)
    {
        // Each run from the state the fixture set up.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        std::filesystem::current_path(showFolder());
        MeshMgr::instance->registerDefaults();
        MeshMgr::instance->addSearchPath("data\\obj\\");
        ImageMgr::instance->registerReaders();
        ImageMgr::instance->addSearchPath("data\\art\\");
        ImageMgr::instance->addSearchPath("data\\fnt\\");
        // The same noise and draws in both runs.
        if (Noise::instance)
            Noise::instance->init(1234);
        seedRandom(1234);
        {
            ShaderLoader shaders;
            EXPECT_TRUE(shaders.load("data\\shader\\demo.shader", nullptr));
        }
        SG::LensFlare::loadImages();
        EffectMgr::instance->copyRenderTargets();
        {
            EffectScriptLoader effects;
            std::istringstream script(SEGMENTS);
            EXPECT_TRUE(effects.parse(script));
        }
        EffectMgr& show = *EffectMgr::instance;
        show.initAll();
        show.setKeepExpired(true);
        show.setViewport(0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT);
        if (warmUp)
            TimelineWarmUp::warmUp(show);
        // The buffers cleared, as at the end of the program's start-up.
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ShowRun run;
        run.images = ImageMgr::instance->imageCount();
        run.shaders = ShaderMgr::instance->shaderCount();
        for (float time : times) {
            ImageMgr::instance->currentTime = time;
            show.update(time);
            show.render();
            run.frames.push_back(readPixels(0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT));
        }
        unload();
        glPopClientAttrib();
        glPopAttrib();
        for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
            glMatrixMode(mode);
            glLoadIdentity();
        }
        return run;
    }

    std::filesystem::path cwd;
};

TEST_F(TimelineWarmUpShowGLTest, TheShowDrawsAfterTheWarmUpWhatItDrawsWithoutIt)
{
    if (!GLTestContext::get().ok)
        GTEST_SKIP() << "no GL context";
    if (!std::filesystem::exists(showFolder() + "/data/effect/demo.effect"))
        GTEST_SKIP() << "the sample show is not built";
    const std::vector<float> times = comparedTimes();
    const ShowRun cold = play(false, times);
    const ShowRun warm = play(true, times);
    ASSERT_EQ(cold.frames.size(), warm.frames.size());
    // The driver may round a level differently after other draws; a state
    // left behind would show far more (a particle, a light, a mesh moved).
    for (size_t i = 0; i < cold.frames.size(); ++i)
        ASSERT_LE(largestDifference(cold.frames[i], warm.frames[i]), 2) << "the frame at " << times[i] << " s";
    // The frames move: the comparison is not of one still picture.
    EXPECT_GT(largestDifference(cold.frames[0], cold.frames[cold.frames.size() / 2]), 100);
    // The scenes' own shader scripts are read once, as without the warm-up.
    EXPECT_EQ(cold.images, warm.images);
    EXPECT_EQ(cold.shaders, warm.shaders);
}

} // namespace
