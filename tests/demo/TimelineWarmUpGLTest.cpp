#include "demo/TimelineWarmUp.h"

#include "app/Extensions.h"
#include "effects/EffectMgr.h"
#include "effects/SceneEffect.h"
#include "render/ImageMgr.h"

#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <memory>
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
    }
    void render() override
    {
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
    }

    static constexpr int TYPE_FOR_TESTS = 98;
    std::vector<float> updates;
    std::vector<float> imageTimes;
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

TEST_F(TimelineWarmUpGLTest, FirstTwoFramesOfEachWindowAndCameraChangeInTimeOrder)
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
    timeline->addEffect(scene);

    const std::vector<float> times = TimelineWarmUp::frameTimes(*timeline);
    const std::vector<float> expected = {0.0f, FRAME, 5.0f, 20.0f, 20.0f + FRAME,
                                         40.0f, 40.0f + FRAME, 45.0f, 45.0f + FRAME};
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_FLOAT_EQ(times[i], expected[i]) << "frame " << i;
}

TEST_F(TimelineWarmUpGLTest, DrawsAtEachTimeAndGivesTheStateBack)
{
    auto* effect = new StateChangingEffect(0.0f, 10.0f);
    timeline->addEffect(effect);
    ImageMgr::instance->currentTime = 7.0f;
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }

    TimelineWarmUp::drawFrames(*timeline, {1.0f, 1.5f});

    EXPECT_EQ(effect->updates, (std::vector<float>{1.0f, 1.5f}));
    EXPECT_EQ(effect->imageTimes, (std::vector<float>{1.0f, 1.5f}));
    EXPECT_EQ(ImageMgr::instance->currentTime, 7.0f);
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
    // What the frames drew is cleared away in the clear colour in force.
    GLubyte pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
