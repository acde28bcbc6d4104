// The ParticleImage node: the particles built from a picture, their motion,
// the block and its writer, and the sprites read back from the window.
#include "sg/SceneTestSupport.h"

#include "core/Random.h"
#include "math/Noise.h"
#include "render/CameraMgr.h"
#include "render/ImageMgr.h"
#include "render/PixelFormat.h"
#include "sg/Scene.h"
#include "sg/special/ParticleImage.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

std::unique_ptr<SG::Group> parse(const std::string& body)
{
    return std::unique_ptr<SG::Group>(scenetest::parse("DefaultLighting {\n" + body + "}\n"));
}

// Scans all children and returns the first ParticleImage, so other nodes may come before it; null
// when there is none.
SG::ParticleImage* firstImage(SG::Group& root)
{
    for (ListNode* node = root.children.first; node; node = node->next)
        if (auto* found = dynamic_cast<SG::ParticleImage*>(static_cast<SG::Group*>(node->value)))
            return found;
    return nullptr;
}

// A picture of one colour per pixel, packed as the format has it.
uint8_t* filled(int width, int height, int bytes, const uint8_t* pixel)
{
    uint8_t* pixels = new uint8_t[size_t(width) * height * bytes];
    for (int i = 0; i < width * height; ++i)
        std::memcpy(pixels + size_t(i) * bytes, pixel, bytes);
    return pixels;
}

class ParticleImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes the scattered start points repeat from run to run.
        seedRandom(7);
        const uint8_t rgb[3] = {255, 128, 0};
        scenetest::addPicture("rgb", 16, 16, PF_RGB, filled(16, 16, 3, rgb));
        const uint8_t rgba[4] = {10, 20, 30, 40};
        scenetest::addPicture("rgba", 16, 16, PF_RGBA, filled(16, 16, 4, rgba));
        scenetest::addPicture("big", 256, 256, PF_RGB, filled(256, 256, 3, rgb));
        scenetest::addPicture("small", 8, 8, PF_RGB, filled(8, 8, 3, rgb));
        scenetest::addPicture("narrow", 4, 64, PF_RGB, filled(4, 64, 3, rgb));
        scenetest::addPicture("sprite", 2, 2, PF_RGBA, filled(2, 2, 4, rgba));
    }
    void TearDown() override
    {
        root.reset();
        ImageMgr::instance->clear();
    }
    // Each call replaces root, which destroys the tree and any node returned by an earlier call.
    SG::ParticleImage* load(const std::string& keys)
    {
        root = parse("ParticleImage {\n" + keys + "}\n");
        EXPECT_TRUE(root);
        return root ? firstImage(*root) : nullptr;
    }
    std::unique_ptr<SG::Group> root;
};

TEST_F(ParticleImageTest, OneParticlePerFourthPixelOfEveryFourthRow)
{
    struct Case {
        const char* picture;
        int count;
        float firstX, firstZ, lastX, lastZ;
    } cases[] = {
        {"big", 4096, -128, -128, 124, 124},
        {"rgb", 16, -8, -8, 4, 4},
        // Pictures narrower than 8 pixels still get their particles.
        {"small", 4, -4, -4, 0, 0},
        {"narrow", 16, -2, -32, -2, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        SG::ParticleImage* node = load("Image \"" + std::string(c.picture) + "\"\n");
        ASSERT_TRUE(node);
        ASSERT_EQ(node->particleCount(), c.count);
        const SG::ImageParticle& first = node->particle(0);
        const SG::ImageParticle& last = node->particle(c.count - 1);
        EXPECT_EQ(first.end.x, c.firstX);
        EXPECT_EQ(first.end.z, c.firstZ);
        EXPECT_EQ(last.end.x, c.lastX);
        EXPECT_EQ(last.end.z, c.lastZ);
        // The picture is laid flat: every end point has y = 0.
        EXPECT_EQ(first.end.y, 0.0f);
    }
    // Nothing to build from: no particles.
    SG::ParticleImage* none = load("");
    EXPECT_EQ(none->particleCount(), 0);
    none->setImage(Ref());
    EXPECT_EQ(none->particleCount(), 0);
}

TEST_F(ParticleImageTest, ColoursAreThePixelsRedGreenBlue)
{
    SG::ParticleImage* rgb = load("Image \"rgb\"\n");
    EXPECT_FLOAT_EQ(rgb->particle(3).red, 1.0f);
    // Each byte is scaled by 1/255: 128 gives about 0.502.
    EXPECT_NEAR(rgb->particle(3).green, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(rgb->particle(3).blue, 0.0f);
    // Not green, blue and alpha.
    SG::ParticleImage* rgba = load("Image \"rgba\"\n");
    // A four-byte pixel gives its first three bytes as red, green and blue and leaves the fourth
    // out.
    EXPECT_NEAR(rgba->particle(0).red, 10 / 255.0f, 1e-6f);
    EXPECT_NEAR(rgba->particle(0).green, 20 / 255.0f, 1e-6f);
    EXPECT_NEAR(rgba->particle(0).blue, 30 / 255.0f, 1e-6f);
}

TEST_F(ParticleImageTest, StartsScatterAtNoiseOfWholeNumbersAndMoveByTheDistance)
{
    Noise::instance->init(11);
    // The distance ramp runs from 0 at t = 0 to 1 at t = 1; max distance 10 puts every start at y
    // = 5; the scale envelope is a constant 2.
    SG::ParticleImage* node = load("MaxDistance 10\nImage \"big\"\nDistance {\n" +
                                   scenetest::rampEnvelope(0, 0, 1, 1) + "}\nParticleScale {\n" +
                                   scenetest::constantEnvelope(2) + "}\n");
    ASSERT_TRUE(node);
    bool spread = false;
    for (int i = 0; i < node->particleCount(); ++i) {
        const SG::ImageParticle& p = node->particle(i);
        // Gradient noise is 0 at whole numbers: every start is at half the
        // greatest height and every sprite 3.5 wide.
        ASSERT_FLOAT_EQ(p.start.y, 5.0f);
        ASSERT_FLOAT_EQ(p.baseSize, 3.5f);
        ASSERT_LE(std::fabs(p.start.x), 128.0f);
        ASSERT_LE(std::fabs(p.start.z), 128.0f);
        // At least one start must lie more than two pixel spacings from its end, so the starts are
        // not just the pixels.
        spread = spread || std::fabs(p.start.x - p.end.x) > 8.0f;
    }
    EXPECT_TRUE(spread);
    const SG::ImageParticle& p = node->particle(100);
    // With distance t, x moves from start to end and y falls from 5 to 0; the size is the scale 2
    // times the base 3.5, 7 at every time.
    for (float t : {0.0f, 0.25f, 1.0f}) {
        root->update(t);
        EXPECT_NEAR(p.position.x, p.start.x + t * (p.end.x - p.start.x), 1e-3f);
        EXPECT_NEAR(p.position.y, p.start.y * (1 - t), 1e-3f);
        EXPECT_FLOAT_EQ(p.size, 7.0f);
    }
    // Without envelopes: halfway, alpha 0.5, scale 1.
    SG::ParticleImage* plain = load("Image \"rgb\"\n");
    // Without envelopes the values hold at any time, so t = 3 still gives distance and alpha 0.5.
    root->update(3.0f);
    EXPECT_FLOAT_EQ(plain->distance, 0.5f);
    EXPECT_FLOAT_EQ(plain->alpha, 0.5f);
    EXPECT_FLOAT_EQ(plain->particle(0).size, plain->particle(0).baseSize);
}

TEST_F(ParticleImageTest, BlockKeysErrorsAndWriter)
{
    // A MaxDistance line without a number keeps 1; the sprite texture is found while the missing
    // Image leaves the picture empty.
    SG::ParticleImage* node = load("MaxDistance none\nParticleImage \"sprite\"\nImage \"missing\"\n");
    ASSERT_TRUE(node);
    EXPECT_FLOAT_EQ(node->maxDistance, 1.0f) << "a line without a number";
    EXPECT_TRUE(node->getParticleTexture());
    EXPECT_FALSE(node->getImage());
    // An unknown key drops the whole node from the tree.
    auto dropped = parse("ParticleImage {\nUnknown 1\n}\n");
    EXPECT_EQ(firstImage(*dropped), nullptr);

    struct Case {
        const char* key;
        const char* message;
    } cases[] = {
        {"Alpha {", "unable to load alpha envelope"},
        {"Distance {", "unable to load distance envelope"},
        {"ParticleScale {", "unable to load particle scale envelope"},
    };
    for (const Case& c : cases) {
        try {
            // A malformed envelope body throws, and the message names which of the three envelopes
            // failed.
            parse(std::string("ParticleImage {\n") + c.key + "\n{ Envelope\n1\nBogus\n}\n}\n}\n");
            ADD_FAILURE() << c.key << ": no throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }

    load("Name \"p\"\nAlpha {\n" + scenetest::rampEnvelope(0, 1, 2, 0) + "}\nDistance {\n" +
         scenetest::constantEnvelope(0.25f) + "}\nParticleScale {\n" + scenetest::constantEnvelope(3) +
         "}\nMaxDistance 40\nImage \"rgb\"\nParticleImage \"sprite\"\n");
    std::string once = scenetest::written(*root);
    std::unique_ptr<SG::Group> again(scenetest::parse(once));
    ASSERT_TRUE(again);
    EXPECT_EQ(scenetest::written(*again), once);
    SG::ParticleImage* read = firstImage(*again);
    EXPECT_FLOAT_EQ(read->maxDistance, 40.0f);
    // The reparsed node builds its 16 particles again from the 16 by 16 "rgb" picture.
    EXPECT_EQ(read->particleCount(), 16);
    EXPECT_TRUE(read->distanceEnvelope);
    EXPECT_TRUE(read->getParticleTexture());
}

// A 64 by 64 picture, red on its left half and blue on its right, seen from
// above; white sprites.
class ParticleImageGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A fixed seed keeps the scattered positions, and so the colour counts, from run to run.
        seedRandom(3);
        CameraMgr::instance->clear();
        CameraMgr::instance->setViewport(W, H);
        // The buffer goes to addPicture; columns 0 to 31 are red, 32 to 63 blue.
        uint8_t* pixels = new uint8_t[64 * 64 * 3];
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = pixels + (y * 64 + x) * 3;
                p[0] = x < 32 ? 255 : 0;
                p[1] = 0;
                p[2] = x < 32 ? 0 : 255;
            }
        scenetest::addPicture("halves", 64, 64, PF_RGB, pixels);
        const uint8_t white[4] = {255, 255, 255, 255};
        scenetest::addPicture("sprite", 2, 2, PF_RGBA, filled(2, 2, 4, white));
    }
    void TearDown() override
    {
        scene.reset();
        ImageMgr::instance->clear();
        CameraMgr::instance->clear();
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
    // Red and blue pixels among those over one half of the picture.
    void countHalf(bool left, int& red, int& blue)
    {
        red = blue = 0;
        // The left block covers columns W/2 − 64 to W/2 − 15 and the right one W/2 + 14 to W/2 +
        // 63, so the 28 columns round the centre line, where the halves meet, are left out.
        for (const RGBA& p : readPixels(left ? W / 2 - 64 : W / 2 + 14, H / 2 - 50, 50, 100)) {
            red += p.r > 100 && p.b < 50;
            blue += p.b > 100 && p.r < 50;
        }
    }
    std::unique_ptr<SG::Scene> scene;
};

TEST_F(ParticleImageGLTest, ParticlesAtTheirPixelsThenScattered)
{
    scene = std::make_unique<SG::Scene>();
    scene->setRoot(scenetest::parse(
        "DefaultLighting {\nCamera {\nActive yes\nFOV 60\n" +
        scenetest::lwKeyframer(scenetest::lwChannel(1, 80) + scenetest::lwChannel(4, 1.5707964f)) +
        "}\nParticleImage {\nImage \"halves\"\nParticleImage \"sprite\"\nAlpha {\n" + scenetest::constantEnvelope(1) +
        "}\nDistance {\n" + scenetest::rampEnvelope(0, 1, 1, 0) + "}\n}\n}\n"));
    ASSERT_TRUE(scene->getRoot());
    // Updates the scene to t, clears colour and depth, and renders.
    auto frame = [&](float t) {
        scene->update(t);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene->render();
    };
    // At the start every sprite sits on its pixel: one half red, the other blue.
    frame(0.0f);
    int leftRed, leftBlue, rightRed, rightBlue;
    countHalf(true, leftRed, leftBlue);
    countHalf(false, rightRed, rightBlue);
    const int area = 50 * 100;
    // Which side shows red depends on how the camera turns the picture, so either mirror image
    // passes as long as each half is over 90 % one colour and has none of the other.
    bool redLeft = leftRed > area * 9 / 10;
    EXPECT_TRUE(redLeft ? leftBlue == 0 && rightBlue > area * 9 / 10 && rightRed == 0
                        : leftBlue > area * 9 / 10 && rightRed > area * 9 / 10 && leftRed == 0)
        << leftRed << ' ' << leftBlue << ' ' << rightRed << ' ' << rightBlue;
    // Later they are scattered over the picture: both colours on both halves.
    frame(1.0f);
    countHalf(true, leftRed, leftBlue);
    countHalf(false, rightRed, rightBlue);
    EXPECT_GT(leftRed, area / 10);
    EXPECT_GT(leftBlue, area / 10);
    EXPECT_GT(rightRed, area / 10);
    EXPECT_GT(rightBlue, area / 10);
}

} // namespace
