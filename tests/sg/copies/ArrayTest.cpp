// The Array node: its block and link pass, the copies' transforms at known
// times, the grid read back from the window, and the writer read back.
#include "sg/SceneTestSupport.h"

#include "anim/Envelope.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "sg/copies/Array.h"
#include "sg/mesh/Mesh.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

std::unique_ptr<SG::Group> parse(const std::string& body)
{
    return scenetest::parseInRoot(body);
}

SG::Array* arrayIn(SG::Group& root)
{
    return dynamic_cast<SG::Array*>(root.find("a"));
}

Envelope* envelopeOf(const std::string& text)
{
    auto envelope = std::make_unique<Envelope>();
    std::istringstream in(text);
    EXPECT_TRUE(envelope->load(in));
    return envelope.release();
}

// The point (x, y, z) through the current modelview matrix.
Vector3 modelview(float x, float y, float z)
{
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return Vector3(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
        m[2] * x + m[6] * y + m[10] * z + m[14]);
}

const char* CLONE = "Mesh {\nName \"tile\"\nObject \"tile.msh\"\n}\n";

class ArrayTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        MeshMgr::instance->clear();
        MeshMgr::instance->meshes.pushBack(scenetest::gridMesh("tile.msh", 1, 0.25f));
    }
    void TearDown() override
    {
        MeshMgr::instance->clear();
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
};

TEST_F(ArrayTest, BlockKeysAndTheLinkPass)
{
    auto root = parse(std::string(CLONE) +
                      "Array {\nName \"a\"\nCloneNode \"tile\"\nLazyOffset yes\nLazyScale no\nLazyRotate yes\n"
                      "LazyLagRate 0.5\nCount 3 2 1\nOffset 2 3 4\nOffsetY {\n" + scenetest::constantEnvelope(5) +
                      "}\nScale 0.5 0.5 2\nScaleZ {\n" + scenetest::constantEnvelope(3) + "}\nRotate 0.1\n"
                      "RotateB {\n" + scenetest::constantEnvelope(1) + "}\n}\n"
                      "Array {\nName \"lost\"\nCloneNode \"nothing\"\n}\n");
    ASSERT_TRUE(root);
    SG::Array* array = arrayIn(*root);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->getNodeType(), SG::NODE_ARRAY);
    EXPECT_EQ(array->getCloneNode(), root->find("tile"));
    EXPECT_TRUE(array->lazyOffset);
    EXPECT_FALSE(array->lazyScale);
    EXPECT_TRUE(array->lazyRotate);
    EXPECT_EQ(array->lazyLagRate, 0.5f);
    EXPECT_EQ(array->count[0], 3);
    EXPECT_EQ(array->count[1], 2);
    EXPECT_EQ(array->count[2], 1);
    EXPECT_EQ(array->offset.z, 4.0f);
    EXPECT_EQ(array->scaleValue.z, 2.0f);
    // Rotate values missing from the line are 0.
    EXPECT_EQ(array->rotate.x, 0.1f);
    EXPECT_EQ(array->rotate.y, 0.0f);
    for (int i = 0; i < SG::Array::CHANNELS; ++i) {
        bool present = i == SG::Array::OFFSET_Y || i == SG::Array::SCALE_Z || i == SG::Array::ROTATE_B;
        EXPECT_EQ(array->envelopes[i] != nullptr, present) << i;
    }
    // The envelopes set the values at update; the sphere spans the grid.
    array->update(1.0f);
    EXPECT_EQ(array->offset.y, 5.0f);
    EXPECT_EQ(array->scaleValue.z, 3.0f);
    EXPECT_EQ(array->rotate.z, 1.0f);
    float tile = root->find("tile")->boundingSphere.radius;
    EXPECT_NEAR(array->boundingSphere.radius, std::max({3 * 2 + 0.5f, 2 * 5 + 0.5f, 1 * 4 + 3.0f}) + tile, 1e-4f);

    auto* lost = dynamic_cast<SG::Array*>(root->find("lost"));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->getCloneNode(), nullptr);
    lost->draw();
}

TEST_F(ArrayTest, BlockErrors)
{
    const struct {
        std::string body;
        std::string message;
    } cases[] = {
        {"Array {\nColour 1\n}\n", "Unknown Array token: Colour 1"},
        {"Array {\nOffsetX {\n}\n}\n", "unable to load offset x envelope"},
        {"Array {\nOffsetY {\n}\n}\n", "unable to load offset y envelope"},
        {"Array {\nOffsetZ {\n}\n}\n", "unable to load offset z envelope"},
        {"Array {\nScaleX {\n}\n}\n", "unable to load scale x envelope"},
        {"Array {\nScaleY {\n}\n}\n", "unable to load scale y envelope"},
        {"Array {\nScaleZ {\n}\n}\n", "unable to load scale z envelope"},
        {"Array {\nRotateH {\n}\n}\n", "unable to load rotate h envelope"},
        {"Array {\nRotateP {\n}\n}\n", "unable to load rotate p envelope"},
        {"Array {\nRotateB {\n}\n}\n", "unable to load rotate b envelope"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scenetest::parseError(c.body), c.message) << c.body;

    // Any count up to the copy limit is kept as read; a larger one (a value
    // past the int range reads as the largest int) is held to the limit,
    // x first, with a log line; values that do not scan keep the count
    // there was.
    const struct {
        const char* line;
        int x, y, z;
        bool held;
    } counts[] = {
        {"Count 4 5 6", 4, 5, 6, false},
        {"Count 300 300 1", 300, 300, 1, false},
        {"Count 1024 1024 1", 1024, 1024, 1, false},
        {"Count 1 1 1048576", 1, 1, 1048576, false},
        {"Count 1024 1024 2", 1024, 1024, 1, true},
        {"Count 100000 100000 100000", 100000, 10, 1, true},
        {"Count 2147483647 2147483647 2147483647", 1048576, 1, 1, true},
        {"Count 9999999999 1 1", 1048576, 1, 1, true},
        {"Count 7", 7, 1, 1, false},
        {"Count -2 3 3", -2, 3, 3, false},
        {"Count 2147483647 0 2147483647", 2147483647, 0, 2147483647, false},
    };
    for (const auto& c : counts) {
        scenetest::LogCapture log;
        auto root = parse(std::string("Array {\nName \"a\"\n") + c.line + "\n}\n");
        ASSERT_TRUE(root);
        SG::Array* array = arrayIn(*root);
        EXPECT_EQ(array->count[0], c.x) << c.line;
        EXPECT_EQ(array->count[1], c.y) << c.line;
        EXPECT_EQ(array->count[2], c.z) << c.line;
        EXPECT_EQ(log.text().find("Count held at") != std::string::npos, c.held) << c.line;
    }
}

TEST_F(ArrayTest, GridLoopsRunOverTheCopiesDrawnOnly)
{
    // An axis of 0 or below draws nothing, however large the other two: the
    // loops over them must not run (with 2^31 − 1 a frame would never end).
    auto* counted = new scenetest::CountingMesh("counted.msh");
    MeshMgr::instance->meshes.pushBack(counted);
    const struct {
        const char* count;
        long long copies;
    } cases[] = {
        {"3 2 1", 6},
        {"16 16 16", 4096},
        {"0 16000 16000", 0},
        {"0 2147483647 2147483647", 0},
        {"2147483647 2147483647 0", 0},
        {"2147483647 -1 2147483647", 0},
        {"-2 3 3", 0},
        {"300 300 1", 90000},
        {"65536 2 1", 131072},
        // Past the copy limit (the product would overflow): held to it.
        {"2147483647 2147483647 2147483647", SG::Array::MAX_COPIES},
    };
    for (const auto& c : cases) {
        auto root = parse(std::string("Mesh {\nName \"tile\"\nObject \"counted.msh\"\n}\n"
                                      "Array {\nName \"a\"\nCloneNode \"tile\"\nCount ") + c.count + "\n}\n");
        ASSERT_TRUE(root);
        SG::Array* array = arrayIn(*root);
        ASSERT_NE(array, nullptr);
        root->update(0.0f);
        counted->draws = 0;
        array->draw();
        array->drawOpaque(true);
        array->drawBlended(false);
        array->drawCaster();
        EXPECT_EQ(counted->draws, 4 * c.copies) << c.count;
    }
}

TEST_F(ArrayTest, CopiesTakeOffsetsScalesAndRotationsAtTheirLaggedTimes)
{
    // OffsetX rises 0 → 1 over the first second; a copy 8 from the centre
    // with lag rate 0.125 sees it one second late.
    SG::Array array;
    array.setOffsetXEnvelope(envelopeOf(scenetest::rampEnvelope(0, 0, 1, 1)));
    array.setLazyOffset(true);
    struct Case {
        float a, time;
        float x;
    } lazy[] = {
        {0, 0.5f, 0.0f},          // the centre copy
        {8, 1.0f, 0.0f},          // 8·OffsetX(0)
        {8, 2.0f, 8.0f},          // 8·OffsetX(1)
        {1, 0.5f, 0.4375f},       // 1·OffsetX(0.5 − 0.5·0.125)
        {-4, 1.0f, -4 * 0.5f},    // −4·OffsetX(0.5)
    };
    for (const Case& c : lazy) {
        array.updateSelf(c.time);
        glLoadIdentity();
        array.instanceTransform(c.a, 0, 0, c.time);
        Vector3 p = modelview(0, 0, 0);
        EXPECT_NEAR(p.x, c.x, 1e-5f) << c.a << " at " << c.time;
    }

    // Without the Lazy option the envelope spaces the whole grid at once.
    array.setLazyOffset(false);
    array.updateSelf(0.5f);
    glLoadIdentity();
    array.instanceTransform(8, 0, 0, 0.5f);
    EXPECT_NEAR(modelview(0, 0, 0).x, 4.0f, 1e-5f);

    // Heading turns +x towards +z, pitch +y towards −z... applied H, P, B
    // in that order, then the scale.
    const struct {
        Vector3 rotate, scale, point, expected;
    } turns[] = {
        {{float(M_PI / 2), 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}},
        {{0, float(M_PI / 2), 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, -1}},
        {{0, 0, float(M_PI / 2)}, {1, 1, 1}, {1, 0, 0}, {0, -1, 0}},
        {{0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
        {{float(M_PI / 2), 0, float(M_PI / 2)}, {2, 1, 1}, {1, 0, 0}, {0, -2, 0}},
    };
    for (const auto& t : turns) {
        SG::Array plain;
        plain.setOffset(Vector3(1, 1, 1));
        plain.setRotate(t.rotate);
        plain.setScale(t.scale);
        glLoadIdentity();
        plain.instanceTransform(0, 0, 0, 0);
        Vector3 p = modelview(t.point.x, t.point.y, t.point.z);
        EXPECT_NEAR(p.x, t.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, t.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, t.expected.z, 1e-5f);
    }

    // Lazy scale and rotation read their envelopes at the lagged time too.
    SG::Array spin;
    spin.setScaleYEnvelope(envelopeOf(scenetest::rampEnvelope(0, 1, 1, 3)));
    spin.setRotateHEnvelope(envelopeOf(scenetest::rampEnvelope(0, 0, 1, float(M_PI))));
    spin.setLazyScale(true);
    spin.setLazyRotate(true);
    spin.setLazyLagRate(0.25f);
    spin.updateSelf(1.0f);
    glLoadIdentity();
    spin.instanceTransform(0, 2, 0, 1.0f); // lagged to t = 0.5: scale y 2, heading π/2
    Vector3 up = modelview(0, 1, 0).subtract(modelview(0, 0, 0));
    Vector3 side = modelview(1, 0, 0).subtract(modelview(0, 0, 0));
    EXPECT_NEAR(up.y, 2.0f, 1e-4f);
    EXPECT_NEAR(side.z, 1.0f, 1e-4f);
    glLoadIdentity();
}

TEST_F(ArrayTest, GridIsDrawnCentredOnTheArraysOrigin)
{
    // Copies of a 0.5 tile at x = −2, 0 and 2 seen in a −4..4 ortho view.
    auto root = parse(std::string(CLONE) + "Array {\nName \"a\"\nCloneNode \"tile\"\nCount 3 1 1\nOffset 2 1 1\n}\n");
    ASSERT_TRUE(root);
    SG::Array* array = arrayIn(*root);
    root->update(0.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    auto column = [](float x) { return int((x + 4.0f) / 8.0f * float(W)); };
    const RGBA white{255, 255, 255, 255}, black{0, 0, 0, 255};
    array->draw();
    for (float x : {-2.0f, 0.0f, 2.0f})
        expectPixel(column(x), H / 2, white);
    for (float x : {-3.0f, -1.0f, 1.0f, 3.0f})
        expectPixel(column(x), H / 2, black);
    expectPixel(column(0), column(1), black);

    // The passes of the shadow map draw the same opaque grid, nothing blended.
    glClear(GL_COLOR_BUFFER_BIT);
    array->drawBlended(true);
    expectPixel(column(0), H / 2, black);
    array->drawOpaque(false);
    expectPixel(column(2), H / 2, white);

    // A clone that is not a plain Mesh node draws nothing.
    SG::Group group;
    array->setCloneNode(&group);
    glClear(GL_COLOR_BUFFER_BIT);
    array->draw();
    expectPixel(column(0), H / 2, black);
    array->setCloneNode(nullptr);
}

TEST_F(ArrayTest, WrittenArrayReadsBack)
{
    auto root = parse(std::string(CLONE) +
                      "Array {\nName \"a\"\nCloneNode \"tile\"\nLazyScale yes\nLazyLagRate 0.25\nCount 2 3 4\n"
                      "Offset 1.5 2 2.5\nOffsetZ {\n" + scenetest::rampEnvelope(0, 1, 2, 3) +
                      "}\nScale 1 2 3\nScaleX {\n" + scenetest::constantEnvelope(2) + "}\nRotate 0.5 0.25 0.125\n"
                      "RotateP {\n" + scenetest::constantEnvelope(1) + "}\nGroup {\nName \"inside\"\n}\n}\n");
    ASSERT_TRUE(root);
    std::string once = scenetest::written(*root);
    EXPECT_NE(once.find("\tArray {\n\t\tCloneNode\t\"tile\"\n\t\tLazyOffset\tno\n\t\tLazyScale\tyes\n"
                        "\t\tLazyRotate\tno\n\t\tLazyLagRate\t0.25\n\t\tCount\t2 3 4\n\t\tOffset\t1.5 2 2.5\n"
                        "\t\tOffsetZ {\n"),
        std::string::npos)
        << once;
    auto again = std::unique_ptr<SG::Group>(scenetest::parse(once));
    ASSERT_TRUE(again) << once;
    EXPECT_EQ(scenetest::written(*again), once);
    SG::Array* array = arrayIn(*again);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->getCloneNode(), again->find("tile"));
    EXPECT_NE(again->find("inside"), nullptr);

    // A copy keeps every value and clones the envelopes.
    SG::Array copy;
    array->copyTo(copy);
    EXPECT_EQ(copy.getCloneNode(), array->getCloneNode());
    EXPECT_EQ(copy.count[2], 4);
    EXPECT_EQ(copy.rotate.z, 0.125f);
    ASSERT_NE(copy.envelopes[SG::Array::OFFSET_Z], nullptr);
    EXPECT_NE(copy.envelopes[SG::Array::OFFSET_Z], array->envelopes[SG::Array::OFFSET_Z]);
    EXPECT_EQ(copy.envelopes[SG::Array::OFFSET_Z]->evaluate(1.0f), 2.0f);
}

} // namespace
