// The five forces on a particle at a known place.
#include "particles/Force.h"
#include "particles/ForceToVelocity.h"
#include "particles/Particle.h"
#include "particles/RadialForce.h"
#include "particles/ReflectionPlane.h"
#include "particles/ReflectionSphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Builds a particle at a point with an optional velocity; every other field keeps its default.
Particle at(float x, float y, float z, Vector3 velocity = Vector3())
{
    Particle p;
    p.position = Vector3(x, y, z);
    p.velocity = velocity;
    return p;
}

void expectVector(const Vector3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// The centre is at x = 1, so x = 1 has distance 0 and gets no push, x = 10 sits exactly at 9 and
// is left alone, and x = −7 is 8 away, pushed by −2.
TEST(ParticleForces, RadialForceReachesTheSquaredRadiusWithOneStrength)
{
    // Radius 3: particles up to distance 9 are pushed, by 2 whatever the distance.
    RadialForce force(Vector3(1.0f, 0.0f, 0.0f), 3.0f, 2.0f);
    const struct {
        float x;
        float pushX;
    } cases[] = {{1.0f, 0.0f}, {2.0f, 2.0f}, {4.5f, 2.0f}, {9.9f, 2.0f}, {10.0f, 0.0f}, {-7.0f, -2.0f}, {11.0f, 0.0f}};
    for (const auto& c : cases) {
        Particle p = at(c.x, 0.0f, 0.0f);
        // The step of 0.5 does not scale the push: it stays at the full strength 2.
        force.apply(p, 0.5f);
        expectVector(p.force, c.pushX, 0.0f, 0.0f, "radial");
    }
    // At (0, 3, 4) the distance is 5, within 9; the unit direction (0, 0.6, 0.8) times −1 gives
    // the pull.
    RadialForce pull(Vector3(), 3.0f, -1.0f);
    Particle p = at(0.0f, 3.0f, 4.0f);
    pull.apply(p, 1.0f);
    expectVector(p.force, 0.0f, -0.6f, -0.8f, "a negative strength pulls");
}

// The cases fit y' = y − b·y, vy' = vy − b·vy and energy 1 − dt / b for bounciness b: b = 2
// mirrors −0.5 to 0.5 and drains 0.1 / 2 to leave 0.95.
TEST(ParticleForces, ReflectionPlaneBouncesParticlesBehindIt)
{
    const struct {
        float bounciness;
        float y, vy;
        float outY, outVy, outEnergy;
    } cases[] = {
        {1.0f, -0.5f, -2.0f, 0.0f, 0.0f, 0.9f},  // stopped on the plane, energy drained by dt
        {2.0f, -0.5f, -2.0f, 0.5f, 2.0f, 0.95f}, // mirrored
        {1.0f, 0.5f, -2.0f, 0.5f, -2.0f, 1.0f},  // in front: untouched
        {1.0f, 0.0f, -2.0f, 0.0f, -2.0f, 1.0f},  // on the plane: untouched
    };
    // A new plane per case, through the origin with normal +y.
    for (const auto& c : cases) {
        ReflectionPlane plane(Vector3(), Vector3(0.0f, 1.0f, 0.0f), c.bounciness);
        Particle p = at(3.0f, c.y, 0.0f, Vector3(1.0f, c.vy, 0.0f));
        plane.apply(p, 0.1f);
        expectVector(p.position, 3.0f, c.outY, 0.0f, "plane position");
        expectVector(p.velocity, 1.0f, c.outVy, 0.0f, "plane velocity");
        EXPECT_NEAR(p.energy, c.outEnergy, 1e-6f) << c.bounciness;
    }
}

// With b = 0 the drain dt / b has no finite value, yet the energy must come out finite and below
// zero, and the velocity is left alone.
TEST(ParticleForces, ABouncinessOfZeroDrainsTheEnergyWithoutDividingByZero)
{
    ReflectionPlane plane(Vector3(), Vector3(0.0f, 1.0f, 0.0f), 0.0f);
    Particle p = at(0.0f, -1.0f, 0.0f, Vector3(0.0f, -1.0f, 0.0f));
    plane.apply(p, 0.01f);
    EXPECT_TRUE(std::isfinite(p.energy));
    EXPECT_LT(p.energy, 0.0f) << "the particle dies at the plane";
    expectVector(p.velocity, 0.0f, -1.0f, 0.0f, "nothing bounces");
}

// Radius 2, bounciness 1; only the energy check shows that a push out costs no energy.
TEST(ParticleForces, ReflectionSpherePushesOutByTheSquaredDepth)
{
    ReflectionSphere sphere(Vector3(0.0f, 0.0f, 0.0f), 2.0f, 1.0f);
    // Distance 1: k = 4 - 1 = 3 along +x; the inward speed is removed.
    Particle inside = at(1.0f, 0.0f, 0.0f, Vector3(-1.0f, 1.0f, 0.0f));
    sphere.apply(inside, 0.1f);
    expectVector(inside.position, 4.0f, 0.0f, 0.0f, "squared depth");
    expectVector(inside.velocity, 0.0f, 1.0f, 0.0f, "normal speed removed");
    EXPECT_EQ(inside.energy, 1.0f);

    // At distance 2 the depth 4 − 4 is 0, so neither position nor velocity changes.
    Particle surface = at(0.0f, 2.0f, 0.0f, Vector3(0.0f, -1.0f, 0.0f));
    sphere.apply(surface, 0.1f);
    expectVector(surface.position, 0.0f, 2.0f, 0.0f, "on the surface");
    expectVector(surface.velocity, 0.0f, -1.0f, 0.0f, "on the surface");
}

// Mass and inverse mass are set by hand and agree, 2 and 0.5.
TEST(ParticleForces, ForceAddsAlongItsDirectionAndForceToVelocityIntegrates)
{
    Force gravity(Vector3(0.0f, -1.0f, 0.0f), 10.0f);
    ForceToVelocity integrate;
    Particle p = at(0.0f, 0.0f, 0.0f);
    p.mass = 2.0f;
    p.invMass = 0.5f;
    gravity.apply(p, 0.5f);
    expectVector(p.force, 0.0f, -5.0f, 0.0f, "dt * strength * direction");
    // −5 × 0.5 × 0.5 = −1.25 in y.
    integrate.apply(p, 0.5f);
    expectVector(p.velocity, 0.0f, -1.25f, 0.0f, "force * invMass * dt");
}

// The clone is a new object the unique_ptr owns; copyTo into a different kind returns false and
// copies nothing the test relies on.
TEST(ParticleForces, ClonesKeepEveryField)
{
    RadialForce radial(Vector3(1.0f, 2.0f, 3.0f), 4.0f, 5.0f);
    std::unique_ptr<ParticleForce> copy(radial.clone());
    ASSERT_EQ(copy->getType(), FORCE_RADIAL);
    const RadialForce& same = static_cast<const RadialForce&>(*copy);
    expectVector(same.center, 1.0f, 2.0f, 3.0f, "centre");
    EXPECT_EQ(same.radius, 4.0f);
    EXPECT_EQ(same.strength, 5.0f);
    ReflectionSphere other;
    EXPECT_FALSE(radial.copyTo(other));
}

} // namespace
