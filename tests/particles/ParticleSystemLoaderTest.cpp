// The "ParticleSystem {" block: its keys, defaults, refusals and the
// substring rules, and write-then-read round trips.
#include "core/Random.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "particles/BubbleGenerator.h"
#include "particles/FireGenerator.h"
#include "particles/Force.h"
#include "particles/LinesRenderer.h"
#include "particles/MeshesRenderer.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemLoader.h"
#include "particles/PointsRenderer.h"
#include "particles/RadialForce.h"
#include "particles/RainGenerator.h"
#include "particles/ReflectionPlane.h"
#include "particles/ReflectionSphere.h"
#include "particles/SmokeGenerator.h"
#include "particles/SphereGenerator.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The shader name that every Renderer block built by renderer() refers to, and that SetUp
// registers so that the lookup succeeds.
const char* const SHADER = "particles.loader";

class ParticleSystemLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ShaderMgr::instance->findShader(SHADER)) {
            Shader* shader = new Shader;
            shader->setName(SHADER);
            ShaderMgr::instance->addShader(shader);
        }
        // Held, so that no renderer given back deletes it from the registry.
        held = ShaderMgr::instance->findShader(SHADER);
        // A fixed seed makes any random values drawn while loading repeat from run to run.
        seedRandom(99);
    }

    // The Ref to the shared shader that the comment in SetUp explains.
    Ref held;

    // The block after its "ParticleSystem {" line.
    static std::unique_ptr<ParticleSystem> read(const std::string& body)
    {
        std::istringstream in(body);
        ParticleSystemLoader loader;
        return std::unique_ptr<ParticleSystem>(loader.load(in));
    }

    static std::string renderer(const std::string& type, const std::string& extra = "")
    {
        // For example, renderer("Points", "Size 4\n") yields "Renderer {\nShader
        // \"particles.loader\"\nType \"Points\"\nSize 4\n}\n". Extra keys go just before the
        // closing brace.
        return "Renderer {\nShader \"" + std::string(SHADER) + "\"\nType \"" + type + "\"\n" + extra + "}\n";
    }

    static std::string written(const ParticleSystem& system)
    {
        std::ostringstream out;
        // A failed write fails the test but still returns whatever text was produced.
        EXPECT_TRUE(system.write(out));
        return out.str();
    }

    // Written, read back from the line after its head and written again.
    static std::string rewritten(const std::string& text)
    {
        const std::string head = "ParticleSystem {\n";
        EXPECT_EQ(text.compare(0, head.size(), head), 0);
        std::unique_ptr<ParticleSystem> again = read(text.substr(head.size()));
        EXPECT_TRUE(again);
        // On a refusal this returns an empty string, so the caller's comparison with the first
        // write fails instead of the test crashing.
        return again ? written(*again) : std::string();
    }
};

TEST_F(ParticleSystemLoaderTest, ReadsEveryKeyOfTheBlock)
{
    // The "Info" line is skipped. Every generator, renderer and force key appears once, so each
    // field below can be traced to the value written here.
    auto system = read("Info anything\nName \"embers\"\nMax 50\nSpawnRate 12.5\n"
                       "Generator {\nType \"Sphere\"\nFlags AlwaysAlive\nLifespan 3\nMassVariance 0.5\nMass 2\n"
                       "ParticleSizeVariance 0.25\nParticleSize 0.75\nParticleColor 1 0.5 0.25\nScaleSpeed -0.5\n"
                       "EnergySpeed 0.25\nRadius 4\nSpeedFactor 0.3\nSpeed 2\nCenter 1 2 3\n}\n" +
                       renderer("Points", "Size 4\n") +
                       "RadialForce {\nCenter 0 1 0\nRadius 2\nStrength -3\n}\n"
                       "Force {\nDirection 0 -2 0\nStrength 9.81\n}\n"
                       "ForceToVelocity\n"
                       "ReflectionPlane {\nPosition 0 -1 0\nNormal 0 3 0\nBounciness 1.5\n}\n"
                       "ReflectionSphere {\nPosition 5 0 0\nRadius 2\nBounciness 0.5\n}\n"
                       "}\n");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getName(), "embers");
    EXPECT_EQ(system->getCapacity(), 50);
    // Max sets both the capacity and the size of the particle pool.
    EXPECT_EQ(system->particles.getCount(), 50);
    EXPECT_EQ(system->getSpawnRate(), 12.5f);

    auto* sphere = dynamic_cast<SphereGenerator*>(system->getGenerator());
    ASSERT_NE(sphere, nullptr);
    const SphereParams& p = sphere->getParams();
    EXPECT_TRUE(p.alwaysAlive);
    // A Sphere starts with BURST (see the defaults test), and the AlwaysAlive flag leaves RESPAWN
    // in its place.
    EXPECT_EQ(sphere->getFlags(), ParticleGenerator::RESPAWN);
    EXPECT_EQ(p.lifespan, 3.0f);
    EXPECT_EQ(p.massVariance, 0.5f);
    EXPECT_EQ(p.mass, 2.0f);
    EXPECT_EQ(p.particleSizeVariance, 0.25f);
    EXPECT_EQ(p.particleSize, 0.75f);
    EXPECT_EQ(p.particleColor[1], 0.5f);
    EXPECT_EQ(p.scaleSpeed, -0.5f);
    EXPECT_EQ(p.energySpeed, 0.25f);
    EXPECT_EQ(p.radius, 4.0f);
    EXPECT_EQ(p.speedFactor, 0.3f);
    EXPECT_EQ(p.speed, 2.0f);
    EXPECT_EQ(p.center.z, 3.0f);

    auto* points = dynamic_cast<PointsRenderer*>(system->getRenderer());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->getPointSize(), 4.0f);
    EXPECT_TRUE(points->getShader());

    std::vector<int> types;
    for (ListNode* node = system->getForces().first; node; node = node->next)
        types.push_back(static_cast<ParticleForce*>(node->value)->getType());
    // Forces are kept in the order their blocks appear in the text, which the node-by-node casts
    // below depend on.
    EXPECT_EQ(types, (std::vector<int>{FORCE_RADIAL, FORCE_DIRECTIONAL, FORCE_TO_VELOCITY, FORCE_REFLECTION_PLANE,
                         FORCE_REFLECTION_SPHERE}));
    ListNode* node = system->getForces().first;
    auto* radial = static_cast<RadialForce*>(node->value);
    EXPECT_EQ(radial->center.y, 1.0f);
    EXPECT_EQ(radial->radius, 2.0f);
    EXPECT_EQ(radial->strength, -3.0f);
    auto* force = static_cast<Force*>(node->next->value);
    // A Direction of 0 -2 0 is stored normalised as 0 -1 0, and the Normal of 0 3 0 below likewise
    // becomes 0 1 0.
    EXPECT_EQ(force->direction.y, -1.0f) << "normalised";
    EXPECT_EQ(force->strength, 9.81f);
    auto* plane = static_cast<ReflectionPlane*>(node->next->next->next->value);
    EXPECT_EQ(plane->normal.y, 1.0f) << "normalised";
    EXPECT_EQ(plane->position.y, -1.0f);
    EXPECT_EQ(plane->bounciness, 1.5f);
    auto* ball = static_cast<ReflectionSphere*>(node->next->next->next->next->value);
    EXPECT_EQ(ball->position.x, 5.0f);
    EXPECT_EQ(ball->radius, 2.0f);
    EXPECT_EQ(ball->bounciness, 0.5f);
}

TEST_F(ParticleSystemLoaderTest, EachKindStartsFromItsDefaults)
{
    // Each generator kind's starting alwaysAlive and flags, read from a Generator block holding
    // only its Type. Every kind shares a lifespan and mass of 1.
    const struct {
        const char* type;
        bool alwaysAlive;
        uint16_t flags;
    } cases[] = {
        {"Bubble", false, 0},
        {"Fire", true, ParticleGenerator::RESPAWN},
        {"Rain", true, ParticleGenerator::RESPAWN},
        {"Smoke", true, ParticleGenerator::RESPAWN},
        {"Sphere", false, ParticleGenerator::BURST},
    };
    for (const auto& c : cases) {
        auto system = read(std::string("Max 2\nGenerator {\nType \"") + c.type + "\"\n}\n" + renderer("Quads") + "}\n");
        ASSERT_TRUE(system) << c.type;
        const ParticleGenerator& g = *system->getGenerator();
        EXPECT_EQ(g.commonParams().alwaysAlive, c.alwaysAlive) << c.type;
        EXPECT_EQ(g.getFlags(), c.flags) << c.type;
        EXPECT_EQ(g.commonParams().lifespan, 1.0f);
        EXPECT_EQ(g.commonParams().mass, 1.0f);
    }
    auto smoke = read("Max 1\nGenerator {\nType \"Smoke\"\n}\n" + renderer("Quads") + "}\n");
    // Smoke is read with FireParams, but its defaults differ from Fire's: a scale speed of 1, no
    // wind distortion and wind pointing down.
    const FireParams& s = static_cast<SmokeGenerator*>(smoke->getGenerator())->getParams();
    EXPECT_EQ(s.scaleSpeed, 1.0f);
    EXPECT_EQ(s.windDistortFactor, 0.0f);
    EXPECT_EQ(s.windDirection.y, -1.0f);
    auto fire = read("Max 1\nGenerator {\nType \"Fire\"\n}\n" + renderer("Quads") + "}\n");
    const FireParams& f = static_cast<FireGenerator*>(fire->getGenerator())->getParams();
    EXPECT_EQ(f.windDistortFactor, 0.5f);
    // Only a range is checked for Fire's wind x, since the test does not fix an exact value for
    // it.
    EXPECT_LE(f.windDirection.x, 1.0f);
    EXPECT_GE(f.windDirection.x, -1.0f);
    auto rain = read("Max 1\nGenerator {\nType \"Rain\"\n}\n" + renderer("Quads") + "}\n");
    const RainParams& r = static_cast<RainGenerator*>(rain->getGenerator())->getParams();
    EXPECT_EQ(r.radius, 100.0f);
    EXPECT_EQ(r.top, 100.0f);
    EXPECT_EQ(r.speed, 9.81f);
    auto bubble = read("Max 1\nGenerator {\nType \"Bubble\"\n}\n" + renderer("Quads") + "}\n");
    EXPECT_EQ(static_cast<BubbleGenerator*>(bubble->getGenerator())->getParams().maxDistance, 100.0f);
}

TEST_F(ParticleSystemLoaderTest, RefusedBlocks)
{
    const std::string generator = "Generator {\nType \"Bubble\"\n}\n";
    // Each body below is refused (read returns null). Several stop right after the offending key,
    // which shows the refusal comes before the rest of the block is needed. An explicit Max of 0
    // is refused, while a block with no Max at all loads inert (see the inert test).
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"Max 0", "Max 0\n" + generator + renderer("Points") + "}\n"},
        {"negative Max", "Max -5\n}\n"},
        {"a pool larger than the bound", "Max 999999999\n}\n"},
        {"negative SpawnRate", "Max 4\nSpawnRate -1\n}\n"},
        {"generator without a type", "Max 4\nGenerator {\nLifespan 2\n}\n" + renderer("Points") + "}\n"},
        {"empty generator type", "Max 4\nGenerator {\nType \"\"\n}\n}\n"},
        {"unknown generator type", "Max 4\nGenerator {\nType \"Snow\"\n}\n}\n"},
        {"renderer without a shader", "Max 4\n" + generator + "Renderer {\nType \"Points\"\n}\n}\n"},
        {"renderer with an unknown shader", "Max 4\n" + generator + "Renderer {\nShader \"nowhere\"\nType \"Points\"\n}\n}\n"},
        {"renderer with an empty type", "Max 4\n" + generator + renderer("") + "}\n"},
        {"unknown renderer type", "Max 4\n" + generator + renderer("Sprites") + "}\n"},
        {"renderer with an empty mesh name", "Max 4\n" + generator + renderer("Meshes", "Mesh \"\"\n") + "}\n"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(read(c.body)) << c.what;
}

TEST_F(ParticleSystemLoaderTest, AGeneratorBlockWithoutTypeEndsAtItsBrace)
{
    std::istringstream in("Lifespan 2\nMass 3\n}\nRenderer {\n");
    // A block with no Type yields null but is consumed up to its closing brace, so the next line
    // read is the one after it. ScriptReader::readLine returns that line without its newline.
    EXPECT_EQ(ParticleSystemLoader::readGenerator(in), nullptr);
    EXPECT_EQ(ScriptReader::readLine(in), "Renderer {");
}

TEST_F(ParticleSystemLoaderTest, BlocksWithoutPoolGeneratorOrRendererLoadInert)
{
    const std::string generator = "Generator {\nType \"Fire\"\n}\n";
    // The four bodies lack, in turn, a Max, a renderer, a generator, and the closing brace. Each
    // still loads, but without its generator or renderer and with a capacity of 0, even when those
    // blocks were present.
    for (const std::string& body : {generator + renderer("Quads") + "}\n", "Max 3\n" + generator + "}\n",
             "Max 3\n" + renderer("Lines") + "}\n", std::string("Max 3\nName \"cut\"\n")}) {
        auto system = read(body);
        ASSERT_TRUE(system) << body;
        EXPECT_EQ(system->getGenerator(), nullptr);
        EXPECT_EQ(system->getRenderer(), nullptr);
        EXPECT_EQ(system->getCapacity(), 0);
        system->update(1.0f);
        // An inert system does not advance its clock on update.
        EXPECT_EQ(system->time, 0.0f);
    }
}

TEST_F(ParticleSystemLoaderTest, KeysMatchAsSubstringsInTheirOrder)
{
    // "Info" is tested first; lines before "Type" are lost; Rain takes "ScaleSpeed" as "Speed ".
    auto system = read("Name \"Info\"\nMax 2\nGenerator {\nRadius 3\nType \"Rain\"\nScaleSpeed 4\n}\n" +
                       renderer("Quads") + "}\n");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getName(), "");
    const RainParams& rain = static_cast<RainGenerator*>(system->getGenerator())->getParams();
    EXPECT_EQ(rain.radius, 100.0f);
    EXPECT_EQ(rain.speed, 4.0f);
}

TEST_F(ParticleSystemLoaderTest, ForcesGetDefaultsAndAForeignLineDropsOne)
{
    // The empty blocks take the defaults checked below. "Speed 3" is foreign to a Force block, so
    // that Force is dropped, and the ForceToVelocity line after it is then read as a force of the
    // system.
    auto system = read("Max 1\nRadialForce {\n}\nReflectionPlane {\nNormal 0 1 0\n}\nReflectionSphere {\n}\n"
                       "Force {\nDirection 1 0 0\nSpeed 3\nForceToVelocity\n}\n");
    ASSERT_TRUE(system);
    ASSERT_EQ(system->getForces().count, 4) << "the cut Force is dropped; ForceToVelocity is read after it";
    ListNode* node = system->getForces().first;
    auto* radial = static_cast<RadialForce*>(node->value);
    EXPECT_EQ(radial->radius, 1.0f);
    EXPECT_EQ(radial->strength, 1.0f);
    EXPECT_EQ(static_cast<ReflectionPlane*>(node->next->value)->bounciness, 1.0f);
    auto* sphere = static_cast<ReflectionSphere*>(node->next->next->value);
    EXPECT_EQ(sphere->radius, 1.0f);
    EXPECT_EQ(sphere->bounciness, 1.0f);
    EXPECT_EQ(static_cast<ParticleForce*>(node->next->next->next->value)->getType(), FORCE_TO_VELOCITY);
}

TEST_F(ParticleSystemLoaderTest, NumbersThatAreNotFiniteLeaveTheirFields)
{
    // SpawnRate, Lifespan, one Center component and the point Size are each given a number that is
    // not finite. Each leaves its field at its prior value, the Center component by component.
    auto system = read("Max 1\nSpawnRate nan\nGenerator {\nType \"Bubble\"\nLifespan inf\nCenter 1 nan 3\n}\n" +
                       renderer("Points", "Size -inf\n") + "}\n");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getSpawnRate(), 0.0f);
    const BubbleParams& p = static_cast<BubbleGenerator*>(system->getGenerator())->getParams();
    EXPECT_EQ(p.lifespan, 1.0f);
    EXPECT_EQ(p.center.x, 1.0f);
    EXPECT_EQ(p.center.y, 0.0f);
    EXPECT_EQ(static_cast<PointsRenderer*>(system->getRenderer())->getPointSize(), 1.0f);
}

TEST_F(ParticleSystemLoaderTest, MeshesTakeTheRegistryMeshOrNone)
{
    ::Mesh* mesh = new ::Mesh;
    mesh->setName("particles.loader.mesh");
    // The mesh is put straight into the mesh registry so that the Mesh key can find it by name.
    MeshMgr::instance->meshes.pushBack(mesh);
    auto found = read("Max 1\nGenerator {\nType \"Sphere\"\n}\n" + renderer("Meshes", "Mesh \"particles.loader.mesh\"\n") + "}\n");
    ASSERT_TRUE(found);
    EXPECT_EQ(static_cast<MeshesRenderer*>(found->getRenderer())->getMesh(), mesh);
    auto missing = read("Max 1\nGenerator {\nType \"Sphere\"\n}\n" + renderer("Meshes", "Mesh \"elsewhere\"\n") + "}\n");
    ASSERT_TRUE(missing);
    // An unknown mesh name still loads, with no mesh, whereas an empty name is refused (see
    // RefusedBlocks).
    EXPECT_EQ(static_cast<MeshesRenderer*>(missing->getRenderer())->getMesh(), nullptr);
    EXPECT_NE(written(*found).find("\t\tMesh\t\"particles.loader.mesh\"\n"), std::string::npos);
    MeshMgr::instance->clear();
}

TEST_F(ParticleSystemLoaderTest, ASpawnRateEnvelopeIsReadAndItsErrorsThrow)
{
    // The envelope block nests inside SpawnRate. The Name after it is still read, so parsing
    // resumes after the block's brace.
    auto system = read("Max 1\nSpawnRate {\n{ Envelope\n1\nKey 7 0 3 0 0 0 0 0 0 0\n}\n}\nName \"after\"\n}\n");
    ASSERT_TRUE(system);
    ASSERT_NE(system->getSpawnRateEnvelope(), nullptr);
    EXPECT_EQ(system->getName(), "after");
    // The same envelope with the third Key number changed from 3 to 99 throws std::runtime_error
    // rather than returning null.
    EXPECT_THROW(read("Max 1\nSpawnRate {\n{ Envelope\n1\nKey 7 0 99 0 0 0 0 0 0 0\n}\n}\n}\n"), std::runtime_error);
}

// No key sets a Lines renderer's width: "Size" is the points' size only.
TEST_F(ParticleSystemLoaderTest, LinesKeepTheWidthOf1WhateverTheSize)
{
    auto system = read("Max 2\nGenerator {\nType \"Rain\"\n}\n" + renderer("Lines", "Size 3\n") + "}\n");
    ASSERT_TRUE(system);
    auto* lines = dynamic_cast<LinesRenderer*>(system->getRenderer());
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->getLineWidth(), 1.0f);
    // The written text carries no Size line for a Lines renderer either.
    EXPECT_EQ(written(*system).find("\t\tSize\t"), std::string::npos) << written(*system);
}

TEST_F(ParticleSystemLoaderTest, RoundTripsKeepEveryValue)
{
    const std::string forces = "RadialForce {\nCenter 0 1 0\nRadius 2\nStrength -3\n}\n"
                               "Force {\nDirection 0 -1 0\nStrength 9.81\n}\nForceToVelocity\n"
                               "ReflectionPlane {\nPosition 0 -1 0\nNormal 0 1 0\nBounciness 1.5\n}\n"
                               "ReflectionSphere {\nPosition 5 0 0\nRadius 2\nBounciness 0.5\n}\n";
    // Each case is read, written, read back from that writing and written again, and the two
    // writings must match. The input text itself is never compared, since the writer's layout
    // differs from it.
    const struct {
        const char* what;
        std::string body;
        std::vector<std::string> lines; // that the first write must hold
    } cases[] = {
        {"bubbles as points", "Name \"b\"\nMax 7\nSpawnRate 3\nGenerator {\nType \"Bubble\"\nFlags Respawn\n"
                              "MaxDistance 5\nWindDistortFactor 0.2\nWindDirection 0 1 0\nCenter 1 2 3\n}\n" +
                                  renderer("Points", "Size 3\n") + forces + "}\n",
            {"\t\tFlags Respawn\n", "\t\tSize\t3\n", "\t\tMaxDistance 5\n", "\tForceToVelocity\n", "Bounciness 0.5\n"}},
        {"fire that is not always alive", "Max 7\nGenerator {\nType \"Fire\"\nFlags none\nScaleSpeed 0.5\n"
                                          "EnergySpeed 2\nWindDistortFactor 0.1\nWindDirection 0 2 0\n}\n" +
                                              renderer("Quads") + "}\n",
            {"\t\tFlags none\n", "\t\tWindDirection 0 2 0\n"}},
        {"always-alive rain as lines", "Max 7\nGenerator {\nType \"Rain\"\nFlags AlwaysAlive\nRadius 4\n"
                                       "Top 9\nBottom -1\nSpeed 3\n}\n" +
                                           renderer("Lines", "Size 2\n") + "}\n",
            {"\t\tFlags AlwaysAlive Respawn\n", "\t\tBottom -1\n"}},
        {"smoke as stretched quads", "Max 7\nGenerator {\nType \"Smoke\"\nFlags Respawn Burst\nLifespan 4\n}\n" +
                                         renderer("StretchQuads") + "}\n",
            {"\t\tFlags Respawn Burst\n", "\t\tLifespan 4\n", "\t\tType\t\"StretchQuads\"\n"}},
        {"a sphere burst", "Max 7\nGenerator {\nType \"Sphere\"\nSpeed 2\nSpeedFactor 0.5\nRadius 3\n}\n" +
                               renderer("Meshes") + "}\n",
            {"\t\tFlags Burst\n", "\t\tSpeedFactor 0.5\n", "\t\tSpeed 2\n"}},
        {"a spawn-rate envelope", "Max 7\nSpawnRate {\n{ Envelope\n1\nKey 7 0 3 0 0 0 0 0 0 0\n}\n}\n"
                                  "Generator {\nType \"Fire\"\n}\n" +
                                      renderer("Quads") + "}\n",
            {"\tSpawnRate {\n"}},
        {"an inert system", "Name \"idle\"\nSpawnRate 2\n}\n", {"\tName\t\"idle\"\n"}},
    };
    for (const auto& c : cases) {
        auto system = read(c.body);
        ASSERT_TRUE(system) << c.what;
        const std::string first = written(*system);
        for (const std::string& line : c.lines)
            EXPECT_NE(first.find(line), std::string::npos) << c.what << ": " << line << "\n" << first;
        // The second writing must equal the first, so every value the writer emits must read back
        // to the same value.
        EXPECT_EQ(rewritten(first), first) << c.what;
    }
}

} // namespace
