/*
 * Tests the CameraMgr singleton registry: adding cameras under unique names, exact lookup, the
 * current camera, passing the stored viewport size to it, and clear deleting the cameras it owns.
 * The fixture resets the shared instance before and after each test. CountedCamera keeps a
 * live-instance count so tests can see whether the registry deleted what it was given. Cameras
 * made with new are handed to the registry. Stack cameras are only refused or made current
 * briefly, and the registry never deletes them.
 */
#include "render/CameraMgr.h"

#include "math/EulerCamera.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>

#include <stdexcept>

namespace {

// Reset in SetUp. Each CountedCamera raises it on construction and lowers it on destruction, so a
// count of 0 after clear means every owned camera was deleted.
int liveCameras = 0;

// Counts its instances, to see the registry delete what it owns.
class CountedCamera : public EulerCamera {
public:
    explicit CountedCamera(const char* cameraName)
    {
        name = cameraName;
        ++liveCameras;
    }
    // Marked override, so Camera's destructor is virtual and deleting through the registry's
    // Camera pointers reaches this one.
    ~CountedCamera() override { --liveCameras; }
};

// The program's registry, emptied around each test.
class CameraMgrTest : public GLTest {
protected:
    // The instance outlives each test, so its cameras and stored size are wiped here. Otherwise
    // one test's cameras and viewport would carry into the next.
    void SetUp() override
    {
        GLTest::SetUp();
        mgr = CameraMgr::instance;
        ASSERT_NE(mgr, nullptr);
        mgr->clear();
        mgr->width = 0;
        mgr->height = 0;
        liveCameras = 0;
    }
    void TearDown() override
    {
        mgr->clear();
        mgr->width = 0;
        mgr->height = 0;
        GLTest::TearDown();
    }

    // Reads the current projection matrix in column-major order. Element 0 is the x scale and
    // element 5 the y scale.
    float projectionElement(int i)
    {
        float values[16];
        glGetFloatv(GL_PROJECTION_MATRIX, values);
        return values[i];
    }

    CameraMgr* mgr = nullptr;
};

} // namespace

TEST_F(CameraMgrTest, FirstCameraBecomesCurrentAndNamesAreUnique)
{
    Camera* a = new CountedCamera("A");
    Camera* b = new CountedCamera("B");
    EXPECT_TRUE(mgr->addCamera(a));
    EXPECT_TRUE(mgr->addCamera(b));
    EXPECT_EQ(mgr->current, a);
    EXPECT_EQ(mgr->cameras.count, 2);

    // A second "A" is refused; the caller keeps it.
    CountedCamera duplicate("A");
    EXPECT_FALSE(mgr->addCamera(&duplicate));
    EXPECT_FALSE(mgr->addCamera(nullptr));
    EXPECT_EQ(mgr->cameras.count, 2);
    EXPECT_EQ(mgr->findCamera("A"), a);
    EXPECT_EQ(mgr->current, a);
}

TEST_F(CameraMgrTest, FindIsExact)
{
    Camera* cam1 = new CountedCamera("Cam1");
    Camera* cam = new CountedCamera("cam");
    mgr->addCamera(cam1);
    mgr->addCamera(cam);
    EXPECT_EQ(mgr->findCamera("Cam1"), cam1);
    EXPECT_EQ(mgr->findCamera("cam"), cam);
    // Lookup is case-sensitive and matches whole names only: a prefix, a case variant, a trailing
    // space and the empty name all miss.
    EXPECT_EQ(mgr->findCamera("Cam"), nullptr);
    EXPECT_EQ(mgr->findCamera("CAM1"), nullptr);
    EXPECT_EQ(mgr->findCamera("Cam1 "), nullptr);
    EXPECT_EQ(mgr->findCamera(""), nullptr);
}

TEST_F(CameraMgrTest, SetCurrentCameraSetsItsViewport)
{
    Camera* a = new CountedCamera("A");
    mgr->addCamera(a);
    // No viewport yet: 0 × 0, which the camera makes 0 × 1.
    EXPECT_EQ(mgr->setCurrentCamera(a), a);
    EXPECT_EQ(a->viewportWidth, 0);
    EXPECT_EQ(a->viewportHeight, 1);

    // The size is stored in the manager and also pushed to the current camera.
    mgr->setViewport(800, 400);
    EXPECT_EQ(mgr->width, 800);
    EXPECT_EQ(mgr->height, 400);
    EXPECT_EQ(a->viewportWidth, 800);
    EXPECT_EQ(a->viewportHeight, 400);

    // An unregistered camera may be current; it gets the stored size and
    // the projection is reloaded for it (aspect 2, 45°).
    CountedCamera outside("outside");
    EXPECT_EQ(mgr->setCurrentCamera(&outside), a);
    EXPECT_EQ(mgr->current, &outside);
    EXPECT_EQ(outside.viewportWidth, 800);
    EXPECT_EQ(outside.viewportHeight, 400);
    // 0.41421356 is tan 22.5°, half the 45° field, so cot is the y scale. Element 0 divides it by
    // the aspect 800 / 400 = 2.
    const float cot = 1.0f / 0.41421356f;
    EXPECT_NEAR(projectionElement(0), cot / 2, 1e-4f);
    EXPECT_NEAR(projectionElement(5), cot, 1e-4f);
    // Returns &outside as the previous camera and puts a back, so current does not point at
    // outside once it leaves scope.
    EXPECT_EQ(mgr->setCurrentCamera(a), &outside);
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(CameraMgrTest, SetViewportWithoutCurrentCamera)
{
    // A size stored with no current camera is handed to a camera later, when setCurrentCamera
    // picks it.
    mgr->setViewport(320, 240);
    EXPECT_EQ(mgr->width, 320);
    EXPECT_EQ(mgr->height, 240);
    Camera* a = new CountedCamera("A");
    mgr->addCamera(a);
    mgr->setCurrentCamera(a);
    EXPECT_EQ(a->viewportWidth, 320);
    EXPECT_EQ(a->viewportHeight, 240);
}

TEST_F(CameraMgrTest, NullCurrentCameraThrows)
{
    Camera* a = new CountedCamera("A");
    mgr->addCamera(a);
    try {
        mgr->setCurrentCamera(nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The exact message is checked, and current must stay a after the throw.
        EXPECT_STREQ(error.what(), "CameraMgr::setCurrentCamera() got null pointer");
    }
    EXPECT_EQ(mgr->current, a);
}

TEST_F(CameraMgrTest, ClearDeletesOwnedCameras)
{
    // The registry takes ownership, so liveCameras rises to 2 with no local pointers kept.
    mgr->addCamera(new CountedCamera("A"));
    mgr->addCamera(new CountedCamera("B"));
    EXPECT_EQ(liveCameras, 2);
    mgr->clear();
    EXPECT_EQ(liveCameras, 0);
    EXPECT_EQ(mgr->current, nullptr);
    EXPECT_EQ(mgr->findCamera("A"), nullptr);
    EXPECT_EQ(mgr->cameras.count, 0);
    // Usable again afterwards.
    Camera* c = new CountedCamera("A");
    // Reusing the name "A" succeeds because clear emptied the name list, and the empty registry
    // makes c current again.
    EXPECT_TRUE(mgr->addCamera(c));
    EXPECT_EQ(mgr->current, c);
}
