// The lens flare: its block, fading, the shared image table, and flares read
// back from the window, hidden through the occlusion test.
#include "sg/SceneTestSupport.h"

#include "anim/KeyframerLW.h"
#include "app/Extensions.h"
#include "math/Camera.h"
#include "math/Frustum.h"
#include "render/CameraMgr.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "sg/Scene.h"
#include "sg/special/LensFlare.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// W and H are the test window's size; the GL tests read the centre pixel with them, and the row
// test puts the viewport back to them after its own 20 by 20 one.
const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

// Wraps the body in a DefaultLighting block so the snippet parses as the children of one root
// group; the caller owns the whole returned tree.
std::unique_ptr<SG::Group> parse(const std::string& body)
{
    return std::unique_ptr<SG::Group>(scenetest::parse("DefaultLighting {\n" + body + "}\n"));
}

// Yields null when the root is null, has no children, or its first child is not a LensFlare, so
// the flare block must come first in the parsed body.
SG::LensFlare* firstFlare(SG::Group* root)
{
    return root && root->children.first ? dynamic_cast<SG::LensFlare*>(static_cast<SG::Group*>(root->children.first->value))
                                        : nullptr;
}

class LensFlareTest : public ::testing::Test {
protected:
    // The image table is static and outlives each test, so it is released here and the manager
    // emptied, and no test sees images loaded by an earlier one.
    void TearDown() override
    {
        SG::LensFlare::releaseImages();
        ImageMgr::instance->clear();
    }
};

TEST_F(LensFlareTest, BlockKeysAndRoundTrip)
{
    scenetest::LogCapture log;
    // Each Flare line is image, position, size, red, green, blue, alpha; image 6 and the nan
    // position are to be refused, and the second "sun" source is to be dropped as a duplicate.
    auto tree = parse("LensFlare {\nName \"flare\"\nFlare 0 0.5 1 1 0.5 0.25 1\nFlare -1 -2 0.25 0 0 1 0.5\n"
                      "Flare 6 0 1 1 1 1 1\nFlare 2 nan 1 1 1 1 1\nNode \"sun\"\nNode \"moon\"\nNode \"sun\"\n}\n");
    SG::LensFlare* flare = firstFlare(tree.get());
    ASSERT_NE(flare, nullptr);
    // Images beyond the six of the table and numbers that are not finite are refused.
    ASSERT_EQ(flare->getFlares().size(), 2u);
    EXPECT_NE(log.text().find("refused the flare"), std::string::npos);
    const SG::LensFlare::Element& e = flare->getFlares()[0];
    EXPECT_EQ(e.image, 0);
    EXPECT_FLOAT_EQ(e.position, 0.5f);
    EXPECT_FLOAT_EQ(e.size, 1.0f);
    EXPECT_FLOAT_EQ(e.green, 0.5f);
    EXPECT_FLOAT_EQ(e.blue, 0.25f);
    EXPECT_EQ(flare->getFlares()[1].image, -1);
    // Two sources, not three: the repeated "sun" is kept once, so "moon" sits at index 1.
    ASSERT_EQ(flare->getSources().size(), 2u);
    EXPECT_EQ(flare->getSources()[1].name, "moon");
    // 2560·√3 is the distance from the centre to a corner of a cube reaching 2560 along each axis.
    EXPECT_FLOAT_EQ(flare->boundingSphere.radius, 2560.0f * std::sqrt(3.0f));

    // The written form puts a tab after each key; writing, parsing that text and writing again
    // must give the same text.
    std::string once = scenetest::written(*flare);
    EXPECT_NE(once.find("Flare\t-1 -2 0.25 0 0 1 0.5"), std::string::npos);
    EXPECT_NE(once.find("Node\t\"moon\""), std::string::npos);
    auto again = parse(once);
    ASSERT_NE(firstFlare(again.get()), nullptr);
    EXPECT_EQ(scenetest::written(*firstFlare(again.get())), once);

    // A copy takes the elements, not the sources.
    SG::LensFlare copy;
    flare->copyTo(copy);
    EXPECT_EQ(copy.getFlares().size(), 2u);
    EXPECT_TRUE(copy.getSources().empty());
}

TEST_F(LensFlareTest, SourcesFadeInAndOutAtTheirRate)
{
    SG::LensFlare flare;
    flare.addSource("sun");
    int frames = 0;
    // After each step t becomes frames/60, so the k-th call is given k/60; at 2.1 per second 28
    // frames give 0.98 and the 29th crosses 1.
    for (float t = 0.0f; flare.getSources()[0].fade < 1.0f && frames < 100; t = ++frames / 60.0f)
        flare.updateSelf(t + 1.0f / 60.0f);
    EXPECT_EQ(frames, 29);
    // A hidden source runs its fade down at the same rate it rose.
    flare.sources[0].visible = false;
    flare.updateSelf(frames / 60.0f); // a step back counts as 1/33 s
    EXPECT_NEAR(flare.getSources()[0].fade, 1.0f - 2.1f / 33.0f, 1e-5f);
    // A jump far ahead leaves the fade at exactly 0, not below it.
    flare.updateSelf(100.0f);
    EXPECT_EQ(flare.getSources()[0].fade, 0.0f);
}

TEST_F(LensFlareTest, ImageTableFillsOnceAndEmptiesOnRelease)
{
    // The names count from 1, so pictures 2 and 5 fill table entries 1 and 4, as the loop below
    // checks.
    for (int k : {2, 5}) {
        Image2D* image = new Image2D;
        image->setName("sg_lensflare_" + std::to_string(k));
        ASSERT_TRUE(ImageMgr::instance->addImage(image));
    }
    SG::LensFlare::loadImages();
    for (int k = 0; k < SG::LensFlare::IMAGE_COUNT; ++k)
        EXPECT_EQ(!SG::LensFlare::images[k].isNull(), k == 1 || k == 4) << k;
    // The reference count of a filled entry shows whether loading again or releasing touches it.
    RefCounted* held = SG::LensFlare::images[1].get();
    int count = held->refCount;
    SG::LensFlare::loadImages(); // filled entries are left alone
    EXPECT_EQ(held->refCount, count);
    SG::LensFlare::releaseImages();
    for (const Ref& image : SG::LensFlare::images)
        EXPECT_TRUE(image.isNull());
    EXPECT_EQ(held->refCount, count - 1);
    SG::LensFlare::releaseImages(); // nothing given back twice
    EXPECT_EQ(held->refCount, count - 1);
    // Releasing gives back only the table's references; the manager still holds both images.
    EXPECT_EQ(ImageMgr::instance->imageCount(), 2);
}

class LensFlareGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        CameraMgr::instance->clear();
        // Gives the camera the window's aspect, so the sun in front of it lands on the centre
        // pixel.
        CameraMgr::instance->setViewport(W, H);
        // A camera at (0, 0, −5) looking along +Z, the sun at (0, 0, 10).
        scene.setRoot(scenetest::parse("DefaultLighting {\nCamera {\nName \"eye\"\nActive yes\nFOV 60\n" +
                                       scenetest::lwKeyframer(scenetest::lwChannel(2, -5)) + "}\n" +
                                       "Group {\nName \"sun\"\n" + scenetest::lwKeyframer(scenetest::lwChannel(2, 10)) +
                                       "}\n}\n"));
        ASSERT_NE(scene.getRoot(), nullptr);
        // The occluder half way, drawn before the flare.
        wall = new scenetest::QuadNode(0.0f, 1.0f, 0.0f, false, 4.0f);
        wall->setKeyframer(scenetest::keyframer(scenetest::lwChannel(2, 5)));
        // The wall starts disabled so the first frames see the sun.
        wall->disable();
        scene.getRoot()->addChild(wall);
        // One untextured red element at position 0, size 0.5; the "nowhere" source names no node
        // and stays unresolved.
        flareTree = parse("LensFlare {\nFlare -1 0 0.5 1 0 0 1\nNode \"sun\"\nNode \"nowhere\"\n}\n");
        flare = firstFlare(flareTree.get());
        ASSERT_NE(flare, nullptr);
        // The flare is moved out of its parsed tree into the scene after the wall, so it draws
        // after the occluder, and link then looks the source names up in the scene.
        flareTree->removeChild(flare);
        scene.getRoot()->addChild(flare);
        flare->link(*scene.getRoot());
    }
    void TearDown() override
    {
        scene.setRoot(nullptr);
        CameraMgr::instance->clear();
        // frame turns depth testing on; both states are switched off so the next test starts from
        // GL's default.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
    // Updates, clears, renders and returns the centre pixel, where the sun straight ahead of the
    // camera lands.
    RGBA frame(float t)
    {
        scene.update(t);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        scene.render();
        return readPixel(W / 2, H / 2);
    }

    SG::Scene scene;
    std::unique_ptr<SG::Group> flareTree;
    SG::LensFlare* flare = nullptr;
    scenetest::QuadNode* wall = nullptr;
};

TEST_F(LensFlareGLTest, FlareShowsThenGoesBehindAnOccluder)
{
    ASSERT_TRUE(GL_HP_occlusion_test_Flag) << "the occlusion test is not provided";
    EXPECT_EQ(flare->getSources()[1].node, nullptr); // unresolved: drawn nowhere
    EXPECT_EQ(frame(0.0f).r, 0);                    // fade 0 at first
    // One second is far past the 29 frames the fade needs to reach 1.
    RGBA seen = frame(1.0f);
    EXPECT_GT(seen.r, 250);
    EXPECT_LT(seen.g, 5);
    // Away from the row's centre nothing is drawn.
    EXPECT_EQ(readPixel(4, 4).r, 0);

    wall->enable();
    // The wall is green at the centre; this frame the red flare still shows over it, while the
    // occlusion test marks the source hidden for the next.
    RGBA hiding = frame(1.1f); // hidden from now on, still at full fade this frame
    EXPECT_GT(hiding.r, 250);
    EXPECT_GT(hiding.g, 250);
    EXPECT_FALSE(flare->getSources()[0].visible);
    // By t = 2 the fade has run to 0 and only the green wall is left.
    RGBA hidden = frame(2.0f);
    EXPECT_LT(hidden.r, 5);
    EXPECT_GT(hidden.g, 250);

    wall->disable();
    // One frame with the wall gone makes the source visible again, and a second later its fade is
    // back to full.
    frame(3.0f);
    EXPECT_TRUE(flare->getSources()[0].visible);
    EXPECT_GT(frame(4.0f).r, 250);
}

TEST_F(LensFlareGLTest, OutsideTheFrustumFadesOutWithoutTheOcclusionTest)
{
    // The flag is saved and cleared so the render goes without occlusion queries, and it is put
    // back at the end.
    unsigned char flag = GL_HP_occlusion_test_Flag;
    GL_HP_occlusion_test_Flag = 0;
    // Two frames raise the fade while the sun is still in view ahead.
    frame(0.0f);
    frame(1.0f);
    ::Camera* camera = CameraMgr::instance->current;
    ASSERT_NE(camera, nullptr);
    // Seen from the sun's other side the sun is behind the camera.
    camera->position = Vector3(0.0f, 0.0f, 20.0f);
    camera->updateBasis();
    Frustum frustum;
    frustum.fromCamera(*camera);
    flare->renderCulled(frustum);
    EXPECT_FALSE(flare->getSources()[0].visible);
    // The unculled render leaves the flag as it was.
    flare->render();
    EXPECT_FALSE(flare->getSources()[0].visible);
    GL_HP_occlusion_test_Flag = flag;
}

// The row of flares one source draws, caught in feedback mode under an
// orthographic view of ±10 on a 20 by 20 viewport (window x = x + 10), each
// corner against the layout: L, mid = cam + d·unit(L + dir), P = cam + 2k·L
// with k = d·(L·dir), axis = unit(P − mid), centre = mid + axis·position,
// corners ± right·h ± up·h with h = 1.5·size, alpha × fade.
class LensFlareRowTest : public GLTest {};

// Returns a normalised copy, leaving the argument as it was.
Vector3 unit(Vector3 v)
{
    v.normalize();
    return v;
}

// Returns a + s·b; with s = −1 it subtracts.
Vector3 plus(const Vector3& a, const Vector3& b, float s = 1.0f)
{
    return Vector3(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z);
}

TEST_F(LensFlareRowTest, CornersFollowTheLineFromTheViewToTheSource)
{
    const struct {
        const char* what;
        Vector3 cam, src, dir, right, up;
        float d, fade;
    } cases[] = {
        {"the source straight ahead", Vector3(0, 0, 0), Vector3(0, 0, 8), Vector3(0, 0, 1), Vector3(1, 0, 0),
            Vector3(0, 1, 0), 2.0f, 1.0f},
        {"up and to the side", Vector3(0, 0, 0), Vector3(3, 4, 5), Vector3(0, 0, 1), Vector3(1, 0, 0),
            Vector3(0, 1, 0), 2.0f, 0.5f},
        {"a moved camera looking along x", Vector3(1, -2, 0.5f), Vector3(6, 1, -1), Vector3(1, 0, 0),
            Vector3(0, 0, -1), Vector3(0, 1, 0), 3.0f, 0.25f},
    };
    // Untextured elements: position, size, colour.
    const struct {
        float position, size, r, g, b, a;
    } elements[] = {{0.0f, 0.2f, 1, 0, 0, 1}, {1.5f, 0.4f, 0, 1, 0, 0.8f}, {-2.0f, 0.1f, 0, 0, 1, 0.6f}};
    for (const auto& c : cases) {
        SG::LensFlare flare;
        for (const auto& e : elements)
            flare.addFlare(-1, e.position, e.size, e.r, e.g, e.b, e.a);

        glViewport(0, 0, 20, 20);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        std::vector<GLfloat> buffer(4096);
        // GL_3D_COLOR feeds back 7 floats per vertex, window x, y, depth and RGBA; 4096 floats
        // hold the three quads with room to spare.
        glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        flare.drawFlares(c.cam, c.src, c.dir, c.right, c.up, c.d, c.fade);
        // The count of values written; it comes back negative when the buffer overflows, which the
        // ASSERT_GT below also catches.
        GLint used = glRenderMode(GL_RENDER);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glViewport(0, 0, W, H);
        ASSERT_GT(used, 0) << c.what;

        // Every vertex of the polygons fed back: position and colour.
        struct Fed {
            Vector3 p;
            float color[4];
        };
        std::vector<Fed> fed;
        // The buffer is a run of polygon tokens, each followed by its vertex count and then 7
        // floats per vertex.
        for (GLint i = 0; i < used;) {
            GLint token = GLint(buffer[size_t(i++)]);
            ASSERT_EQ(token, GL_POLYGON_TOKEN) << c.what;
            GLint n = GLint(buffer[size_t(i++)]);
            for (GLint v = 0; v < n; ++v, i += 7) {
                const GLfloat* f = &buffer[size_t(i)];
                // Window coordinates back to the view: x and y shift by 10, and under glOrtho(…,
                // −10, 10) depth d gives z = 10 − 20d, so depth 0.5 is z = 0.
                fed.push_back({Vector3(f[0] - 10.0f, f[1] - 10.0f, 10.0f - 20.0f * f[2]), {f[3], f[4], f[5], f[6]}});
            }
        }

        // For the first case L = (0, 0, 1) and dir = (0, 0, 1): mid = 2·unit(0, 0, 2) = (0, 0, 2),
        // k = 2, P = (0, 0, 4), axis = (0, 0, 1), so the element at 1.5 is centred on (0, 0, 3.5).
        Vector3 L = unit(c.src.subtract(c.cam));
        Vector3 mid = plus(c.cam, unit(plus(L, c.dir)), c.d);
        float k = c.d * (L.x * c.dir.x + L.y * c.dir.y + L.z * c.dir.z);
        Vector3 P = plus(c.cam, L, 2.0f * k);
        Vector3 axis = P.subtract(mid);
        // When P and mid meet, the axis stays zero and every element is centred on mid.
        if (axis.length() > 1e-6f)
            axis.normalize();
        for (const auto& e : elements) {
            // Size 0.2 gives h = 0.3, so that quad is 0.6 across.
            float h = 1.5f * e.size;
            Vector3 centre = plus(mid, axis, e.position);
            Vector3 R(c.right.x * h, c.right.y * h, c.right.z * h);
            Vector3 U(c.up.x * h, c.up.y * h, c.up.z * h);
            for (const Vector3& corner : {plus(plus(centre, R), U), plus(plus(centre, R, -1), U),
                     plus(plus(centre, R, -1), U, -1), plus(plus(centre, R), U, -1)}) {
                bool found = false;
                // Every fed vertex within 1e-3 of the corner must carry the element's red, green
                // and alpha × fade; blue is not compared.
                for (const Fed& f : fed) {
                    if (f.p.distance(corner) > 1e-3f)
                        continue;
                    found = true;
                    EXPECT_NEAR(f.color[0], e.r, 1e-3f) << c.what;
                    EXPECT_NEAR(f.color[1], e.g, 1e-3f) << c.what;
                    EXPECT_NEAR(f.color[3], e.a * c.fade, 1e-3f) << c.what;
                }
                EXPECT_TRUE(found) << c.what << ": element at " << e.position << ", corner " << corner.x << ' '
                                   << corner.y << ' ' << corner.z;
            }
        }
    }
    EXPECT_TRUE(takeGLErrors().empty());
}

} // namespace
