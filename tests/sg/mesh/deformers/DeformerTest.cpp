// The nine deformers: each one's positions for a few vertices at known
// parameters, and the degenerate parameters that must stay finite.
#include "math/Noise.h"
#include "mesh/Mesh.h"
#include "sg/mesh/deformers/BendDeformer.h"
#include "sg/mesh/deformers/MeltDeformer.h"
#include "sg/mesh/deformers/PerlinDeformer.h"
#include "sg/mesh/deformers/SinWaveDeformer.h"
#include "sg/mesh/deformers/Taper1Deformer.h"
#include "sg/mesh/deformers/Taper2Deformer.h"
#include "sg/mesh/deformers/TwistDeformer.h"
#include "sg/mesh/deformers/VortexDeformer.h"
#include "sg/mesh/deformers/WaveDeformer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Single-precision π for the angles below; the expected points are worked from it and checked
// within a 1e-4 tolerance.
const float PI = 3.14159265f;

struct Case {
    std::string what;
    std::function<void(Deformer*&)> make; // sets up the deformer it makes
    Vector3 in;
    Vector3 out;
};

// Deforms the vertex in both forms (mesh and bare array, which agree for
// every kind but Perlin) and returns the mesh form.
Vector3 deformOne(const Deformer& deformer, const Vector3& v, const Vector3& normal = Vector3())
{
    // A one-vertex mesh is deformed in place, as both source and destination, and the result is
    // read back from vertex 0. The normal is set because the Perlin kind moves points along it.
    Mesh mesh;
    mesh.allocate(1, 1);
    Vertex vertex;
    vertex.position[0] = v.x, vertex.position[1] = v.y, vertex.position[2] = v.z;
    vertex.normal[0] = normal.x, vertex.normal[1] = normal.y, vertex.normal[2] = normal.z;
    mesh.addVertex(vertex);
    deformer.deform(mesh, mesh);
    const float* p = mesh.vertices[0].position;
    return Vector3(p[0], p[1], p[2]);
}

Vector3 deformArray(const Deformer& deformer, const Vector3& v)
{
    // The array form takes matching input and output arrays. out starts with one default vertex
    // for deform to overwrite, so both arrays hold one entry.
    DynArray<Vertex> in, out;
    in.reserve(1);
    out.reserve(1);
    Vertex vertex;
    vertex.position[0] = v.x, vertex.position[1] = v.y, vertex.position[2] = v.z;
    in.add(vertex);
    out.add(Vertex());
    deformer.deform(in, out);
    return Vector3(out[0].position[0], out[0].position[1], out[0].position[2]);
}

void expectNear(const Vector3& got, const Vector3& want, const std::string& what, float tolerance = 1e-4f)
{
    // Degenerate parameters must give finite results. Checking this on its own reports a NaN or an
    // infinity as such, apart from the distance checks.
    EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z)) << what;
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

template <class Kind>
void runCases(const std::vector<std::pair<std::string, std::function<void(Kind&)>>>& setups,
    const std::vector<std::tuple<int, Vector3, Vector3>>& rows)
{
    // Each row names a setup by index and builds a fresh deformer with it. It then checks the mesh
    // and array forms against the same expected point, labelled with the setup and the input.
    for (const auto& row : rows) {
        const auto& setup = setups[size_t(std::get<0>(row))];
        Kind deformer;
        setup.second(deformer);
        std::string what = setup.first + " at (" + std::to_string(std::get<1>(row).x) + ", " +
                           std::to_string(std::get<1>(row).y) + ", " + std::to_string(std::get<1>(row).z) + ")";
        expectNear(deformOne(deformer, std::get<1>(row)), std::get<2>(row), what);
        expectNear(deformArray(deformer, std::get<1>(row)), std::get<2>(row), what + " (array form)");
    }
}

} // namespace

TEST(DeformerTest, Bend)
{
    // The range −1..1 is 2 long and is bent through π, so its arc has radius 2/π. y = 1 is a
    // quarter turn from the unmoved origin on the circle centred at (r, 0): (r − r·cos(π/2),
    // r·sin(π/2)) = (r, r).
    const float r = 2.0f / PI;
    runCases<BendDeformer>(
        {
            {"defaults (from = to)", [](BendDeformer& d) { d.set(1.0f, 0.0f, 1, 0.0f, 0.0f); }},
            {"axis 0, -1..1, angle pi", [](BendDeformer& d) { d.set(PI, 0.0f, 0, -1.0f, 1.0f); }},
            {"axis 1, -1..1, angle pi", [](BendDeformer& d) { d.set(PI, 0.0f, 1, -1.0f, 1.0f); }},
            {"angle below 0.0001", [](BendDeformer& d) { d.set(0.00005f, 0.0f, 0, -1.0f, 1.0f); }},
            {"dir pi/2 turns the bend onto x", [](BendDeformer& d) { d.set(PI, PI / 2, 0, -1.0f, 1.0f); }},
        },
        {
            {0, {0.3f, 0.5f, 0.7f}, {0.3f, 0.5f, 0.7f}},
            {1, {0, 0, 0}, {0, 0, 0}},
            {1, {0, 1, 0}, {r, r, 0}},
            {1, {0, 2, 0}, {2 * r, 0, 0}},
            {1, {0, 1, 0.5f}, {r, r, 0.5f}},
            {2, {0, 0, -1}, {r, 0, -r}},
            {3, {0, 1, 0}, {0, 1, 0}},
            // Rz(-pi/2) takes (1, 0, 0) to (0, -1, 0): bent to (r, -r), turned back to (r, r).
            {4, {1, 0, 0}, {r, r, 0}},
        });
}

TEST(DeformerTest, Melt)
{
    const Vector3 O, S(1, 1, 1);
    // With centre O and size S each axis runs −1..1. A floor value of 5 puts the floor at −1 + 0.5
    // = −0.5, so in setup 2 z = 0.5 sinks onto it, while z = −0.7, already below it, stays.
    runCases<MeltDeformer>(
        {
            {"bulge 0", [&](MeltDeformer& d) { d.set(0, 50, 0, 1, 1, true, O, S); }},
            {"bulge 100 down z", [&](MeltDeformer& d) { d.set(100, 0, 0, 1, 1, true, O, S); }},
            {"floor 0.5 up from the minimum", [&](MeltDeformer& d) { d.set(100, 0, 5, 1, 1, true, O, S); }},
            // Towards the maximum the floor test stays at MIN + Z; the melt
            // stops at the maximum (the second bound, MAX + Z, lies beyond it).
            {"NegAxis no, floor 0.5", [&](MeltDeformer& d) { d.set(100, 0, 5, 1, 1, false, O, S); }},
            {"spread 50 percent", [&](MeltDeformer& d) { d.set(100, 50, 0, 1, 1, true, O, S); }},
            {"viscosity 0 melts to the floor", [&](MeltDeformer& d) { d.set(100, 0, 0, 0, 1, true, O, S); }},
            {"viscosity 0, bulge 0", [&](MeltDeformer& d) { d.set(0, 0, 0, 0, 1, true, O, S); }},
            {"axis 2 melts along y", [&](MeltDeformer& d) { d.set(100, 0, 0, 1, 2, true, O, S); }},
            {"axis 3 is no axis", [&](MeltDeformer& d) { d.set(100, 50, 0, 1, 3, true, O, S); }},
            // A floor below the minimum: all melts, but towards the maximum
            // no higher than MAX + Z.
            {"NegAxis no, floor -0.5", [&](MeltDeformer& d) { d.set(100, 0, -5, 1, 1, false, O, S); }},
        },
        {
            {0, {0.5f, 0.2f, 0.9f}, {0.5f, 0.2f, 0.9f}},
            {1, {0, 0, 0.5f}, {0, 0, 0.5f - std::sqrt(2.0f)}},
            {1, {1, 0, 0.5f}, {1, 0, 0.5f - std::sqrt(2.0f)}},
            {1, {0, 0, 0}, {0, 0, -1}},
            {2, {0, 0, 0.5f}, {0, 0, -0.5f}},
            {2, {0, 0, -0.7f}, {0, 0, -0.7f}},
            {3, {0, 0, -0.5f}, {0, 0, -0.5f + std::sqrt(2.0f)}},
            {3, {0, 0, 0.7f}, {0, 0, 1}},
            {3, {0, 0, -0.2f}, {0, 0, 1}},
            {3, {1, 0, -0.4f}, {1, 0, 1}},
            {3, {0, 0, -0.7f}, {0, 0, -0.7f}},
            {3, {0.5f, 0, -0.6f}, {0.5f, 0, -0.6f}},
            {4, {0.5f, 0, 0.9f}, {0.742821f, 0, -0.514214f}},
            {5, {0, 0, 0.5f}, {0, 0, -1}},
            {6, {0.3f, 0, 0.5f}, {0.3f, 0, 0.5f}},
            {7, {0, 0.5f, 0}, {0, 0.5f - std::sqrt(2.0f), 0}},
            {8, {0.5f, 0, 0.9f}, {0.5f, 0, 0.9f}},
            {9, {0, 0, 0}, {0, 0, 0.5f}},
            {9, {0, 0, -1.2f}, {0, 0, -1.2f + std::sqrt(2.0f)}},
            {9, {0, 0, -1.7f}, {0, 0, -1.7f}},
        });
}

TEST(DeformerTest, SinWave)
{
    auto wave = [](int axis, float amp1, float amp2, float w, float phase, float decay, float flex, float t) {
        return [=](SinWaveDeformer& d) {
            d.set(axis, amp1, amp2, w, phase, decay, flex);
            d.setTime(t);
        };
    };
    // Axis is a bit mask, 1 x, 2 y and 4 z, so 3 moves x and y together. A phase of 0.25 is a
    // quarter turn whose sine is 1, a shift of the full amplitude, as time π/2 gives along y. With
    // decay 1 that shift at x = 2 shrinks to e^−2 ≈ 0.135335.
    runCases<SinWaveDeformer>(
        {
            {"flex 0", wave(1, 1, 1, 1, 0.25f, 0, 0, 0)},
            {"wave 0: the same sine everywhere", wave(1, 1, 1, 0, 0.25f, 0, 1, 0)},
            {"axis 3", wave(3, 1, 1, 0, 0.25f, 0, 1, 0)},
            {"amp1 at the poles, amp2 at the equator", wave(4, 1, 0, 1, 0, 0, 1, 0)},
            {"time shifts the sine", wave(2, 1, 1, 0, 0, 0, 1, PI / 2)},
            {"decay", wave(1, 1, 1, 0, 0.25f, 1, 1, 0)},
        },
        {
            {0, {1, 2, 3}, {1, 2, 3}},
            {1, {0, 0, 0}, {1, 0, 0}},
            {1, {2, 3, 0}, {3, 3, 0}},
            {2, {0, 0, 0}, {1, 1, 0}},
            {3, {0, 0, 0.25f}, {0, 0, 1.25f}},
            {3, {0.25f, 0, 0}, {0.25f, 0, 0}},
            {3, {0, 0, 0}, {0, 0, 0}},
            {3, {0, 0, -0.25f}, {0, 0, 0.75f}},
            {4, {0, 0, 0}, {0, 1, 0}},
            {5, {2, 0, 0}, {2.135335f, 0, 0}},
        });
}

TEST(DeformerTest, Taper1AndTaper2)
{
    const Vector3 O;
    auto taper1 = [&](float factor, int axis, Vector3 low, Vector3 high) {
        return [=](Taper1Deformer& d) {
            d.set(O, factor, axis);
            d.setBounds(low, high);
        };
    };
    const Vector3 lo(-1, -1, -1), hi(1, 1, 1);
    // A box with no extent along the taper axis, as in setup 3, must leave points where they are,
    // with finite coordinates.
    runCases<Taper1Deformer>(
        {
            {"axis 0", taper1(0, 0, lo, hi)},
            {"axis 1, factor 0", taper1(0, 1, lo, hi)},
            {"axis 2, factor 3, min -2", taper1(3, 2, Vector3(-2, -2, -2), hi)},
            {"a box flat along the axis", taper1(3, 1, Vector3(0, -1, -1), Vector3(0, 1, 1))},
        },
        {
            {0, {0.5f, 1, 2}, {0.5f, 1, 2}},
            {1, {0, 1, 2}, {0, 0.99f, 1.98f}},
            {1, {1, 1, 2}, {1, 0, 0}},
            {1, {2, 1, 2}, {2, -1, -2}},
            {2, {1, 1, 1}, {2, 1, 2}},
            {3, {1, 1, 1}, {1, 1, 1}},
            {3, {0, 1, 1}, {0, 1, 1}},
        });

    auto taper2 = [&](float a, float b, int axis, Vector3 low, Vector3 high) {
        return [=](Taper2Deformer& d) {
            d.set(O, a, b, axis);
            d.setBounds(low, high);
        };
    };
    // At the top of the axis range the two scales equal the factors: axis 1 at x = 1 gives y × 2
    // and z × 3. Factors below 0.01, such as 0 and −5, are raised to 0.01.
    runCases<Taper2Deformer>(
        {
            {"factors raised to 0.01", taper2(0, -5, 4, lo, hi)},
            {"axis 1: y by A, z by B", taper2(2, 3, 1, lo, hi)},
            {"axis 2: x by A, z by B", taper2(2, 3, 2, lo, hi)},
            {"axis 4: x by A, y by B", taper2(2, 3, 4, lo, hi)},
            {"a box flat along the axis", taper2(2, 3, 4, Vector3(-1, -1, 0), Vector3(1, 1, 0))},
        },
        {
            {0, {1, 1, 1}, {0.01f, 0.01f, 1}},
            {1, {1, 1, 1}, {1, 2, 3}},
            {2, {1, 1, 1}, {2, 1, 3}},
            {3, {1, 1, 1}, {2, 3, 1}},
            {4, {1, 1, 1}, {1, 1, 1}},
        });
}

TEST(DeformerTest, Twist)
{
    auto twist = [](float angle, int axis, Vector3 centre, Vector3 size) {
        return [=](TwistDeformer& d) { d.set(angle, axis, 7, centre, size); };
    };
    const Vector3 O, S(1, 1, 1);
    // The twist is nothing at the centre and the full angle at the size. With axis 4 and size 2, z
    // = 2 turns (1, 0) by π/2 to (0, 1). About centre (0, 1, 0), (y − 1, z) = (1, 0) turns to (0,
    // 1), so (1, 2, 0) goes to (1, 1, 1).
    runCases<TwistDeformer>(
        {
            {"angle 0", twist(0, 1, O, S)},
            {"axis 3 twists about x", twist(PI, 3, O, S)},
            {"axis 2", twist(PI / 2, 2, O, S)},
            {"axis 4, size 2", twist(PI / 2, 4, O, Vector3(1, 1, 2))},
            {"about a centre", twist(PI / 2, 1, Vector3(0, 1, 0), S)},
            {"size 0 along the axis", twist(PI, 1, O, Vector3(0, 1, 1))},
        },
        {
            {0, {1, 2, 3}, {1, 2, 3}},
            {1, {1, 1, 0}, {1, -1, 0}},
            {1, {0, 1, 0}, {0, 1, 0}},
            {2, {1, 1, 0}, {0, 1, 1}},
            {3, {1, 0, 2}, {0, 1, 2}},
            {4, {1, 2, 0}, {1, 1, 1}},
            {5, {1, 1, 0}, {1, 1, 0}},
            {5, {0, 1, 0}, {0, 1, 0}},
        });
}

TEST(DeformerTest, Wave)
{
    auto wave = [](float amp, float length, float phase, float range, bool finite, int axis, int displace) {
        return [=](WaveDeformer& d) { d.set(amp, length, phase, range, finite, axis, displace); };
    };
    // Wavelength 0 leaves only the phase, so phase π/2 shifts by the whole amplitude. With length
    // 4, x = 1 is a quarter wave, and displace 2 moves y by 2. Displace 6 pushes away from the
    // axis in the y–z plane: (3, 4) has unit direction (0.6, 0.8), so a shift of 1 gives (3.6,
    // 4.8). At x = 1 a whole wave has sine 0, so nothing moves. With finite range 10 the rows give
    // no shift at 0 and 20 and half the amplitude at 5.
    runCases<WaveDeformer>(
        {
            {"amplitude 0", wave(0, 1, 1, 0, false, 1, 7)},
            {"wavelength 0", wave(1, 0, PI / 2, 0, false, 1, 1)},
            {"along y by x", wave(2, 4, 0, 0, false, 1, 2)},
            {"displace 6", wave(1, 1, 0, 0, false, 1, 6)},
            {"finite range 10", wave(1, 0, PI / 2, 10, true, 1, 1)},
            {"axis 3 is no axis", wave(1, 0, PI / 2, 0, false, 3, 1)},
            {"displace 8 is no direction", wave(1, 0, PI / 2, 0, false, 1, 8)},
        },
        {
            {0, {1, 2, 3}, {1, 2, 3}},
            {1, {2, 3, 4}, {3, 3, 4}},
            {2, {1, 0, 0}, {1, 2, 0}},
            {3, {1, 0, 0}, {1, 0, 0}},
            {3, {0.25f, 3, 4}, {0.25f, 3.6f, 4.8f}},
            {4, {0, 0, 0}, {0, 0, 0}},
            {4, {5, 0, 0}, {5.5f, 0, 0}},
            {4, {20, 0, 0}, {20, 0, 0}},
            {5, {1, 2, 3}, {1, 2, 3}},
            {6, {1, 2, 3}, {1, 2, 3}},
        });
}

TEST(DeformerTest, Vortex)
{
    auto vortex = [](int axis, float angle, Vector3 centre, Vector3 size) {
        return [=](VortexDeformer& d) {
            d.setAxis(axis);
            d.setAngle(angle);
            d.setCentre(centre);
            d.setSize(size);
        };
    };
    const Vector3 O, S(1, 1, 1);
    // Axis 4 turns points about z: (0.5, 0, 0), at z = 0, and (2, 0, 1) stay where they are. A
    // size of 0 must leave points finite and unmoved.
    runCases<VortexDeformer>(
        {
            {"angle 0", vortex(4, 0, O, S)},
            {"axis 4, angle pi", vortex(4, PI, O, S)},
            {"axis 1, angle pi", vortex(1, PI, O, S)},
            {"axis 2, angle 2, size 2, about (1, 0, 0)", vortex(2, 2, Vector3(1, 0, 0), Vector3(2, 2, 2))},
            {"size 0", vortex(4, PI, O, Vector3(1, 1, 0))},
        },
        {
            {0, {0.5f, 0, 0.25f}, {0.5f, 0, 0.25f}},
            {1, {0.5f, 0, 0.25f}, {0.470309f, -0.169732f, 0.25f}},
            {1, {2, 0, 1}, {2, 0, 1}},
            {1, {0.5f, 0, 0}, {0.5f, 0, 0}},
            {2, {0.25f, 0.5f, 0}, {0.25f, 0.470309f, -0.169732f}},
            {3, {1.5f, 0.5f, 0}, {1.474108f, 0.5f, 0.158812f}},
            {4, {0.5f, 0, 0.25f}, {0.5f, 0, 0.25f}},
            {4, {0, 0, 0}, {0, 0, 0}},
        });
}

TEST(DeformerTest, PerlinSamplesByTypeAndDisplacesAlongNormals)
{
    Noise& noise = *Noise::instance;
    // A fixed seed makes the expected samples, taken from the same Noise calls, equal the
    // deformer's bit for bit, which the EXPECT_EQ below relies on.
    noise.init(1234);
    const Vector3 v(0.3f, 1.7f, 2.9f), offset(0.5f, 0.25f, 0.125f);
    const Vector3 p(v.x + offset.x, v.y + offset.y, v.z + offset.z);
    // Each sample is taken at the vertex plus the offset. Types 0 and 1 sample one or two
    // coordinates picked by the axis mask, and an axis that picks none samples 0. Type 2 uses all
    // three coordinates, type 3 is turbulence at the frequency 4, and type 4 gives 0.
    const struct {
        int type, axis;
        float sample;
    } samples[] = {
        {0, 1, noise.noise1(p.x)},
        {0, 2, noise.noise1(p.y)},
        {0, 4, noise.noise1(p.z)},
        {0, 0, 0.0f},
        {1, 2, noise.noise2(p.x, p.y)},
        {1, 4, noise.noise2(p.x, p.z)},
        {1, 0, 0.0f},
        {2, 0, noise.noise3(p.x, p.y, p.z)},
        {3, 0, noise.turbulence(p.x, p.y, p.z, 4.0f)},
        {4, 7, 0.0f},
    };
    for (const auto& s : samples) {
        PerlinDeformer d;
        d.set(s.axis, 7, s.type);
        d.setFrequency(4.0f);
        d.setOffset(offset);
        d.setScale(Vector3(1, 2, 3));
        SCOPED_TRACE("type " + std::to_string(s.type) + " axis " + std::to_string(s.axis));
        EXPECT_EQ(d.sample(v), s.sample);
        // The array form moves along the axes, the mesh form along the normal.
        expectNear(deformArray(d, v), Vector3(v.x + s.sample, v.y + 2 * s.sample, v.z + 3 * s.sample), "array");
        expectNear(deformOne(d, v, Vector3(0, 1, 0)), Vector3(v.x, v.y + 2 * s.sample, v.z), "mesh");
    }
    // Guards against a zero noise3 sample, which would let the type 2 rows pass with no
    // displacement at all.
    ASSERT_NE(noise.noise3(p.x, p.y, p.z), 0.0f) << "the point must sample some noise";

    PerlinDeformer flat;
    flat.set(1, 7, 2);
    flat.setScale(Vector3(0, 0, 0));
    expectNear(deformOne(flat, v, Vector3(1, 1, 1)), v, "scale 0");
    PerlinDeformer slow;
    slow.set(1, 7, 3);
    slow.setFrequency(0.5f);
    expectNear(deformOne(slow, v, Vector3(1, 1, 1)), v, "turbulence below frequency 1");
    PerlinDeformer across;
    across.set(1, 1, 2);
    // The second argument 1, against 7 elsewhere, lets only x be displaced; the normal (0, 0, 1)
    // has no x part, so the point does not move.
    expectNear(deformOne(across, v, Vector3(0, 0, 1)), v, "normal across the displaced coordinate");
}
