// The Particles node: its block, the time steps it hands its system, the
// bounds, drawing with the current camera and copies.
#include "sg/SceneTestSupport.h"

#include "math/EulerCamera.h"
#include "particles/ParticleSystem.h"
#include "render/CameraMgr.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "sg/special/Particles.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Name shared by the Renderer line in system(), the fixture's SetUp and the GL test, so every
// loaded system finds the shader that SetUp or the GL test has registered.
const char* const SHADER = "particles.node";

// A fountain of points from the origin that rises along +y.
std::string system(const std::string& name = "fountain", int max = 20)
{
    // Builds the text of one ParticleSystem block, with the name and capacity inserted into its
    // Name and Max lines. Particles start within 0.01 of the origin with zero speed, and the Force
    // block pushes them along +x with strength 40, which the bounds test depends on.
    return "ParticleSystem {\nName \"" + name + "\"\nMax " + std::to_string(max) +
           "\nSpawnRate 100\nGenerator {\nType \"Sphere\"\nFlags AlwaysAlive\nRadius 0.01\nSpeed 0\n"
           "SpeedFactor 0\nLifespan 100\nEnergySpeed 0\nScaleSpeed 0\nCenter 0 0 0\n}\n"
           "Renderer {\nShader \"" + std::string(SHADER) + "\"\nType \"Points\"\nSize 6\n}\n"
           "Force {\nDirection 1 0 0\nStrength 40\n}\nForceToVelocity\n}\n";
}

// Before each test, makes sure ShaderMgr holds a shader named SHADER and keeps a Ref to it, so the
// Renderer block of every parsed system can find it.
class ParticlesNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creates the shader only when none is registered yet, so running SetUp once per test
        // never registers a second shader under the same name.
        if (!ShaderMgr::instance->findShader(SHADER)) {
            Shader* shader = new Shader;
            shader->setName(SHADER);
            ShaderMgr::instance->addShader(shader);
        }
        held = ShaderMgr::instance->findShader(SHADER);
    }

    static std::unique_ptr<SG::Group> parse(const std::string& body)
    {
        // Wraps the body in a DefaultLighting block, so the body's nodes become children of the
        // returned root, which the unique_ptr owns.
        return std::unique_ptr<SG::Group>(scenetest::parse("DefaultLighting {\n" + body + "}\n"));
    }

    static SG::Particles* firstParticles(SG::Group& root)
    {
        // Gives null when the root has no children or its first child is not a Particles node, so
        // callers assert on it before use.
        return root.children.first ? dynamic_cast<SG::Particles*>(static_cast<SG::Group*>(root.children.first->value))
                                   : nullptr;
    }

    Ref held;
};

// Checks two things: lastTime follows every time passed, backwards included, and the clock of a
// loaded system advances by FIRST_STEP after a first or backward update and by the real difference
// otherwise.
TEST_F(ParticlesNode, TheFirstStepAndTheStepAfterABackwardSeekAre1Over33)
{
    SG::Particles node;
    node.setParticleSystem(new ParticleSystem); // inert: only the node's clock counts here
    // Each entry pairs the time passed to updateSelf with the lastTime expected afterwards.
    const struct {
        float t;
        float lastTimeAfter;
    } steps[] = {{5.0f, 5.0f}, {5.1f, 5.1f}, {20.0f, 20.0f}, {10.0f, 10.0f}};
    for (const auto& s : steps) {
        node.updateSelf(s.t);
        EXPECT_EQ(node.lastTime, s.lastTimeAfter);
    }

    auto root = parse("Particles {\n" + system() + "}\n");
    SG::Particles* particles = firstParticles(*root);
    ASSERT_NE(particles, nullptr);
    // clock.time sums every step the node hands its system, so each expectation below adds up the
    // steps so far.
    ParticleSystem& clock = *particles->getParticleSystem();
    particles->updateSelf(5.0f);
    EXPECT_NEAR(clock.time, SG::Particles::FIRST_STEP, 1e-6f);
    particles->updateSelf(5.1f);
    EXPECT_NEAR(clock.time, SG::Particles::FIRST_STEP + 0.1f, 1e-5f);
    particles->updateSelf(20.0f);
    particles->updateSelf(10.0f); // backwards: one short step, the clock still runs forwards
    // FIRST_STEP (at 5) + 0.1 (to 5.1) + 14.9 (to 20) + FIRST_STEP (back to 10) = 2·FIRST_STEP +
    // 15.
    EXPECT_NEAR(clock.time, 2.0f * SG::Particles::FIRST_STEP + 15.0f, 1e-4f);
    particles->updateSelf(0.0f);
    particles->updateSelf(0.0f); // updated at 0, so again a first step
    // Going back from 10 to 0 gives one FIRST_STEP, and the repeat at 0 gives another:
    // 4·FIRST_STEP + 15.
    EXPECT_NEAR(clock.time, 4.0f * SG::Particles::FIRST_STEP + 15.0f, 1e-4f);
}

TEST_F(ParticlesNode, TheBoundingSphereFollowsTheParticles)
{
    auto root = parse("Particles {\n" + system() + "}\n");
    SG::Particles* particles = firstParticles(*root);
    ASSERT_NE(particles, nullptr);
    // Roughly two seconds of updates in 0.1 s steps; the force moves the particles far enough
    // along +x for the bounds to widen.
    for (float t = 1.0f; t < 3.0f; t += 0.1f)
        root->update(t);
    const BoundingBox& box = particles->getParticleSystem()->getBounds();
    EXPECT_GT(box.max.x, 5.0f) << "the force drives them along +x";
    // The node's sphere is built from the system's box: its centre is the box's midpoint, and its
    // radius is half the diagonal. For example, a box from (0,0,0) to (6,0,0) gives centre x 3 and
    // radius 3.
    EXPECT_NEAR(particles->boundingSphere.center.x, (box.min.x + box.max.x) * 0.5f, 1e-4f);
    EXPECT_NEAR(particles->boundingSphere.radius, box.min.distance(box.max) * 0.5f, 1e-4f);
}

// A mass of 0, one too near 0 to have a finite inverse, a small one and
// one below 0 keep every particle and the node's bounds finite through
// thousands of updates under a steady force.
TEST_F(ParticlesNode, TinyZeroAndNegativeMassesStayFinite)
{
    // Each string becomes the Generator's Mass line: zero, magnitudes below the smallest normal
    // float of either sign, a small positive mass and a negative one.
    for (const char* mass : {"0", "1e-45", "-1e-45", "1e-4", "-1"}) {
        std::string body = "Particles {\nParticleSystem {\nMax 8\nSpawnRate 50\nGenerator {\nType \"Sphere\"\n"
                           "Flags AlwaysAlive\nRadius 0.5\nSpeed 1\nSpeedFactor 0\nLifespan 1000\nEnergySpeed 0\n"
                           "ScaleSpeed 0\nMass " + std::string(mass) + "\n}\nRenderer {\nShader \"" + SHADER +
                           "\"\nType \"Points\"\n}\nForce {\nDirection 0 -1 0\nStrength 9.81\n}\nForceToVelocity\n}\n}\n";
        auto root = parse(body);
        SG::Particles* particles = firstParticles(*root);
        ASSERT_NE(particles, nullptr) << mass;
        float t = 1.0f;
        // 3000 updates 1/33 s apart cover about 91 s of scene time. With Lifespan 1000, particles
        // live through the whole run.
        for (int i = 0; i < 3000; ++i, t += 1.0f / 33.0f)
            root->update(t);
        const ParticleSystem& system = *particles->getParticleSystem();
        // ASSERT stops at the first non-finite component and reports the mass and particle index.
        for (int i = 0; i < system.particles.getCount(); ++i) {
            const Particle& p = system.particles[i];
            for (float v : {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y, p.velocity.z})
                ASSERT_TRUE(std::isfinite(v)) << "mass " << mass << ", particle " << i;
        }
        const BoundingSphere& sphere = particles->boundingSphere;
        EXPECT_TRUE(std::isfinite(sphere.center.x) && std::isfinite(sphere.center.y) &&
                    std::isfinite(sphere.center.z) && std::isfinite(sphere.radius))
            << "mass " << mass;
    }
}

TEST_F(ParticlesNode, ALineOfNoKeyEndsTheNodeAndASecondSystemReplacesTheFirst)
{
    // Two ParticleSystem blocks in one node, with Enable no after them, followed by a Group that
    // is a sibling of the node.
    auto root = parse("Particles {\nName \"p\"\n" + system("first") + system("second") +
                      "Enable no\n}\nGroup {\nName \"after\"\n}\n");
    SG::Particles* particles = firstParticles(*root);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->getName(), "p");
    EXPECT_FALSE(particles->isEnabled());
    EXPECT_EQ(particles->getParticleSystem()->getName(), "second");
    // The root holds exactly the Particles node and the "after" group, so the second system block
    // did not open a node of its own.
    EXPECT_EQ(root->children.count, 2);

    // "Something else" matches no key, so the Particles block ends there, and the Group parsed
    // next is added to the root.
    auto cut = parse("Particles {\nName \"q\"\nSomething else\nGroup {\nName \"sibling\"\n}\n}\n");
    ASSERT_EQ(cut->children.count, 2) << "the group after the foreign line belongs to the root";
}

TEST_F(ParticlesNode, ASystemThatDoesNotLoadEndsTheScene)
{
    // Max 0 and a Generator with only a Lifespan each fail to load as a system, and the failure
    // reaches the caller as runtime_error.
    EXPECT_THROW(parse("Particles {\nParticleSystem {\nMax 0\n}\n}\n"), std::runtime_error);
    EXPECT_THROW(parse("Particles {\nParticleSystem {\nMax 4\nGenerator {\nLifespan 1\n}\n}\n}\n"), std::runtime_error);
}

TEST_F(ParticlesNode, WrittenAndReadBackTheNodeKeepsEverything)
{
    auto root = parse("Particles {\nName \"p\"\nForceVisible yes\n" + system() + "}\n");
    SG::Particles* particles = firstParticles(*root);
    ASSERT_NE(particles, nullptr);
    // rfind with position 0 tests for a prefix: the writer puts the system block directly after
    // the opening line, before Name and ForceVisible.
    const std::string text = scenetest::written(*particles);
    EXPECT_EQ(text.rfind("Particles {\nParticleSystem {\n", 0), 0u) << text;
    auto again = parse(text);
    SG::Particles* copy = firstParticles(*again);
    ASSERT_NE(copy, nullptr);
    // Writing the re-read node must give the same text, so reading and writing lose nothing.
    EXPECT_EQ(scenetest::written(*copy), text);
}

TEST_F(ParticlesNode, ACopyClonesTheSystem)
{
    auto root = parse("Particles {\n" + system("original", 8) + "}\n");
    SG::Particles* particles = firstParticles(*root);
    ASSERT_NE(particles, nullptr);
    root->update(1.0f);
    SG::Particles copy;
    particles->copyTo(copy);
    ASSERT_NE(copy.getParticleSystem(), nullptr);
    // copyTo gives the copy a system object of its own rather than sharing the original's, with
    // the same name and capacity, and carries lastTime over from the update at 1.
    EXPECT_NE(copy.getParticleSystem(), particles->getParticleSystem());
    EXPECT_EQ(copy.getParticleSystem()->getName(), "original");
    EXPECT_EQ(copy.getParticleSystem()->getCapacity(), 8);
    EXPECT_EQ(copy.lastTime, 1.0f);
}

class ParticlesNodeGL : public GLTest {};

TEST_F(ParticlesNodeGL, DrawsWithTheCurrentCameraAndLeavesTheColourWhite)
{
    // This test is not on the ParticlesNode fixture, so it registers the shader and holds a Ref to
    // it itself.
    Shader* shader = new Shader;
    shader->setName(SHADER);
    ShaderMgr::instance->addShader(shader);
    Ref held = ShaderMgr::instance->findShader(SHADER);
    auto root = std::unique_ptr<SG::Group>(scenetest::parse("DefaultLighting {\nParticles {\n" + system() + "}\n}\n"));
    SG::Particles* particles = dynamic_cast<SG::Particles*>(static_cast<SG::Group*>(root->children.first->value));
    ASSERT_NE(particles, nullptr);
    root->update(1.0f);

    // Whatever earlier tests left: plain state, identity matrices.
    for (GLenum cap : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_LIGHTING, GL_FOG, GL_STENCIL_TEST})
        glDisable(cap);
    // A colour other than white, so the check below shows that draw() itself sets the current
    // colour to white.
    glColor3f(0.2f, 0.3f, 0.4f);
    // With no current camera, draw leaves the centre pixel black but still sets the colour to
    // white.
    CameraMgr::instance->current = nullptr;
    particles->draw();
    expectPixel(128, 128, RGBA{0, 0, 0, 255});
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);

    EulerCamera camera;
    CameraMgr::instance->setCurrentCamera(&camera);
    // The camera may set its projection; the particles sit at the origin of the identity view.
    glViewport(0, 0, GLTestContext::WIDTH, GLTestContext::HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    particles->draw();
    // The camera is a local of this test, so it is cleared from CameraMgr before it goes out of
    // scope.
    CameraMgr::instance->current = nullptr;
    expectPixel(128, 128, RGBA{255, 255, 255, 255});
    EXPECT_TRUE(takeGLErrors().empty());
}

} // namespace
