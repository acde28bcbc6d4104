// The writers' exact text: every node kind of the kind table, the lighting
// roots, the particle-system block and the nine deformers, each against the
// lines its writer steps give. A block is read with values off their
// defaults, its node written at indent 1, and the text compared line by line:
// a line wrong, missing or extra fails.
#include "sg/SceneTestSupport.h"

#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/PixelFormat.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "sg/Group.h"
#include "sg/NodeKinds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::string tabs(int n)
{
    // One TAB per indent level, as every writer in the expected lines uses.
    return std::string(size_t(n), '\t');
}

// Takes the left list by value and appends the right, so blocks can be chained with + without
// changing either operand.
Lines operator+(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The block of scenetest::constantEnvelope(value) as the envelope writer
// gives it at indent n.
Lines envelope(int n, const std::string& value)
{
    // Braces sit at indent n, and the count, key and behaviours one level deeper; the Morph and
    // particle cases pass 0 where the writer puts the envelope at the start of the line.
    return {tabs(n) + "{ Envelope", tabs(n + 1) + "1", tabs(n + 1) + "Key " + value + " 0 3 0 0 0 0 0 0 0",
            tabs(n + 1) + "Behaviors 1 1", tabs(n) + "}"};
}

// "key {", the envelope one level deeper, "}", for a key at indent n.
Lines envelopeBlock(int n, const std::string& key, const std::string& value)
{
    // For example, envelopeBlock(2, "OffsetY", "5") gives "\t\tOffsetY {", then the envelope with
    // its braces at three TABs, then "\t\t}".
    return Lines{tabs(n) + key + " {"} + envelope(n + 1, value) + Lines{tabs(n) + "}"};
}

// The group part of a plain node at indent n: its name and enable lines.
Lines body(int n, const std::string& name)
{
    // Name and Enable sit at n + 1 with a TAB between key and value. Callers add the closing
    // brace, since some kinds write more lines after these.
    return {tabs(n + 1) + "Name\t\"" + name + "\"", tabs(n + 1) + "Enable\tyes"};
}

// The mesh options at their defaults for a node at indent 1, with the
// glow shell count given.
Lines defaultOptions(const std::string& shells = "0")
{
    // The TABs are fixed at two, so this fits only a node written at indent 1; the lines are those
    // a node writes when the script gives no options.
    return {"\t\tTwoPassBlending no",
            "\t\tSurfaceBlending no",
            "\t\tLazyPoints no",
            "\t\tLazyLagRate 0.25",
            "\t\tGlowShells " + shells,
            "\t\tGlowColor 1 1 1 1",
            "\t\tParticles no",
            "\t\tParticleSize 0 1",
            "\t\tParticleThreshold 1",
            "\t\tParticleAttenuation 1 0.1 0 1",
            "\t\tParticleColor 1 1 1 0.75",
            "\t\tZoom no"};
}

std::string env(float value)
{
    return scenetest::constantEnvelope(value);
}

// The first line where the two differ, with both texts, or empty.
std::string difference(const Lines& got, const Lines& want)
{
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    // Both lists used up with every line equal means there is no difference.
    if (i == got.size() && i == want.size())
        return "";
    std::ostringstream out;
    out << "line " << i + 1 << ": written \"" << (i < got.size() ? got[i] : "(none)") << "\", expected \""
        << (i < want.size() ? want[i] : "(none)") << "\"\nwritten:\n";
    // The whole written text follows, so a failure shows the writer's output in full.
    for (const std::string& line : got)
        out << line << '\n';
    return out.str();
}

// One case of a kind: the script inside a DefaultLighting root (the kind's
// block and the nodes it names), the node written and its lines at indent 1.
struct WriterCase {
    // The kind's head line, used to decide whether the script is already a lighting root and to
    // mark the kind as covered.
    const char* head;
    std::string script;
    // The name of the node to write; an empty name writes the root.
    std::string node;
    Lines lines;
};

// Registers the meshes, shaders and pictures that the scripts refer to by name, and clears the
// shader and image managers after each test.
class NodeWritersTest : public scenetest::SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        // One grid mesh for each file name a script loads; edges.msh is the square mesh the
        // edge-mesh cases load.
        for (const char* name : {"tile.msh", "clone.msh", "boid.msh", "octree.msh", "mirror.msh", "morph1.msh",
                                 "morph2.msh"})
            addMesh(scenetest::gridMesh(name, 1, 0.5f));
        addMesh(scenetest::squareMesh("edges.msh", 1.0f, 2, true));
        // Seven named shader blocks, one for each shader name the scripts use for glow, zoom, the
        // point light, sparks, the volumizer, the cube grid and the particle renderer.
        std::istringstream shaders("Shader {\nName \"glow\"\n}\nShader {\nName \"zoom\"\n}\nShader {\nName \"light\"\n}\n"
                                   "Shader {\nName \"spark\"\n}\nShader {\nName \"vol\"\n}\nShader {\nName \"grid\"\n}\n"
                                   "Shader {\nName \"particles\"\n}\n");
        ShaderLoader loader;
        loader.parse(shaders);
        for (const char* name : {"font.tga", "pic.tga", "sprite.tga", "shadow.tga"}) {
            // A 4x4 RGB picture, 3 bytes per pixel with every byte 200, for each image name a
            // script uses.
            uint8_t* pixels = new uint8_t[4 * 4 * 3]();
            std::fill(pixels, pixels + 4 * 4 * 3, uint8_t(200));
            scenetest::addPicture(name, 4, 4, PF_RGB, pixels);
        }
    }
    void TearDown() override
    {
        ShaderMgr::instance->clear();
        ImageMgr::instance->clear();
        SceneGLTest::TearDown();
    }
    // Reads the script in a root, writes the named node (the root itself
    // when the name is empty) at indent 1 and compares its lines.
    void expectWritten(const WriterCase& c)
    {
        // A head that names a lighting root, such as "PerPixelLighting {", is its own root and is
        // parsed as is; any other script is wrapped in a DefaultLighting block.
        std::unique_ptr<SG::Group> root(scenetest::parse(
            std::string(c.head).find("Lighting {") != std::string::npos ? c.script
                                                                          : "DefaultLighting {\n" + c.script + "}\n"));
        ASSERT_TRUE(root) << c.head;
        // The node is found from the root by name, so the name must be unique among the script's
        // nodes, or find returns the first in pre-order.
        SG::Group* node = c.node.empty() ? root.get() : root->find(c.node);
        ASSERT_NE(node, nullptr) << c.head << " " << c.node;
        std::ostringstream out;
        // write must report success as well as give the right text.
        EXPECT_TRUE(node->write(out, 1)) << c.head;
        std::string text = out.str();
        // difference gives an empty string on a match, so a failure shows the first differing line
        // and the full text.
        EXPECT_EQ(difference(splitLines(text), c.lines), "") << c.head << " " << c.node;
        // The text must end in a newline; empty text passes here and fails in the line comparison
        // instead.
        EXPECT_EQ(text.empty() ? '\n' : text.back(), '\n') << c.head;
    }
};

// The keyframer of a node after fillDefaultKeys: channel 0 as read, the
// others one key of 0 (1 for the scale channels) of shape 0, constant.
Lines keyframerLines(int n, const std::string& channel0)
{
    // The head and Channel 0 sit at indent n, with each envelope one level deeper.
    Lines lines{tabs(n) + "KeyframerLW {", tabs(n) + "Channel 0"};
    lines = lines + envelope(n + 1, channel0);
    // Channels 1 to 8 each hold one default key; channels 6, 7 and 8 are the scale channels, so
    // their key reads "Key 1 0 0 0 0 0 0 0 0 0".
    for (int i = 1; i < 9; ++i) {
        lines.push_back(tabs(n) + "Channel " + std::to_string(i));
        lines = lines + Lines{tabs(n + 1) + "{ Envelope", tabs(n + 2) + "1",
                              tabs(n + 2) + "Key " + (i >= 6 ? "1" : "0") + " 0 0 0 0 0 0 0 0 0",
                              tabs(n + 2) + "Behaviors 1 1", tabs(n + 1) + "}"};
    }
    lines.push_back(tabs(n) + "}");
    return lines;
}

std::vector<WriterCase> nodeCases()
{
    // The mesh node "tile" that the Array clones by name.
    const std::string meshClone = "Mesh {\nName \"tile\"\nObject \"clone.msh\"\n}\n";
    // Expected lines follow each writer's order, not the script's, and show what reading changes.
    // The Mesh's Type, read last, is written first as "MESH STATIC". ParticleSize 8 2 comes back
    // as 2 8, and SystemID 3 comes back as −1. The particle force and the plane normal come back
    // at unit length. Keys such as the camera's Active or a light's Direction are read but not
    // written. An IK block with no options writes NumIterations 128, ROOT_TO_END and Weight 1.
    return {
        // The Array's table: a TAB after each key.
        {"Array {",
         meshClone + "Array {\nName \"a\"\nCloneNode \"tile\"\nLazyOffset yes\nLazyLagRate 0.5\nCount 3 2 1\n"
                     "Offset 2 3 4\nOffsetY {\n" + env(5) + "}\nScale 0.5 0.5 2\nRotate 0.1 0.2 0.3\nRotateB {\n" +
             env(1) + "}\n}\n",
         "a",
         Lines{"\tArray {", "\t\tCloneNode\t\"tile\"", "\t\tLazyOffset\tyes", "\t\tLazyScale\tno", "\t\tLazyRotate\tno",
               "\t\tLazyLagRate\t0.5", "\t\tCount\t3 2 1", "\t\tOffset\t2 3 4"} +
             envelopeBlock(2, "OffsetY", "5") + Lines{"\t\tScale\t0.5 0.5 2", "\t\tRotate\t0.1 0.2 0.3"} +
             envelopeBlock(2, "RotateB", "1") + body(1, "a") + Lines{"\t}"}},
        // The Part gives the edge mesh the Group's writer alone (no head,
        // no keys), which reads back into its parent; it writes its block.
        {"EdgeMesh {",
         "EdgeMesh {\nName \"e\"\nObject \"edges.msh\"\nParticles yes\nParticleSize 8 2\nParticleThreshold 3\n"
         "ParticleAttenuation 1 0.5 0.25 1\nParticleColor 0 1 0 0.5\n}\n",
         "e",
         Lines{"\tEdgeMesh {", "\t\tObject \"edges.msh\"", "\t\tParticles yes", "\t\tParticleSize 8 2",
               "\t\tParticleThreshold 3", "\t\tParticleAttenuation 1 0.5 0.25 1", "\t\tParticleColor 0 1 0 0.5"} +
             body(1, "e") + Lines{"\t}"}},
        {"DeformMesh {",
         "DeformMesh {\nName \"d\"\nBend {\nAxis 2\nDir 0.5\nBendAngle {\n" + env(2) + "}\n}\nType EDGEMESH\n"
         "Object \"edges.msh\"\nGlowShells 2\n}\n",
         "d",
         Lines{"\tDeformMesh {", "\t\tBend {", "\t\t\tAxis 2", "\t\t\tDir 0.5", "\t\t\tFrom 0", "\t\t\tTo 0"} +
             envelopeBlock(3, "BendAngle", "2") +
             Lines{"\t\t}", "\t\tType EDGEMESH DYNAMIC", "\t\tObject \"edges.msh\""} + defaultOptions("2") +
             body(1, "d") + Lines{"\t}"}},
        // Parameters at indent + 2, the counts at indent + 1; a flock's
        // boid count and mesh lines start at the beginning of the line.
        {"FlockSystem {",
         "FlockSystem {\nName \"f\"\nMaxSpeed 0.5\nDesiredSpeed 0.2\nMinUrgency 0.02\nMaxUrgency 0.3\n"
         "MaxChange 0.05\nKeepAwayDistance 3\nSeparationDistance 1.5\nGravity 5\nDefaultPerceptionRange 6\n"
         "Limits -5 -2 -5 5 2 5\nSystemID 3\nNumFlocks 1\nFlock {\nFlockID 0\nMesh \"boid.msh\"\nBoid {\nBoidID 7\n"
         "PerceptionRange 5\nPosition 1 0 1\nVelocity 0 0 1\nOrientation 0 0 1\n}\n}\n}\n",
         "f",
         Lines{"\tFlockSystem {", "\t\t\tMaxSpeed\t0.5", "\t\t\tDesiredSpeed\t0.2", "\t\t\tMinUrgency\t0.02",
               "\t\t\tMaxUrgency\t0.3", "\t\t\tMaxChange\t0.05", "\t\t\tKeepAwayDistance\t3",
               "\t\t\tSeparationDistance\t1.5", "\t\t\tGravity\t5", "\t\t\tDefaultPerceptionRange\t6",
               "\t\tSystemID\t-1", "\t\tNumBoids\t1", "\t\tNumFlocks\t1", "\t\tLimits\t-5 -2 -5 5 2 5", "\t\tFlock {",
               "\t\t\tFlockID\t0", "NumBoids\t1", "\t\t\tBoid {", "\t\t\t\tBoidID\t7", "\t\t\t\tPerceptionRange\t5",
               "\t\t\t\tPosition\t1 0 1", "\t\t\t\tVelocity\t0 0 1", "\t\t\t\tOrientation\t0 0 1", "\t\t\t}",
               "Mesh\t\"boid.msh\"", "\t\t}"} +
             body(1, "f") + Lines{"\t}"}},
        // The mesh options: the keyword with its own blank.
        {"Mesh {",
         "Mesh {\nName \"m\"\nTwoPassBlending yes\nSurfaceBlending yes\nLazyLagRate 0.5\nGlowShader \"glow\"\n"
         "GlowShells 4\nGlowIntensity {\n" + env(0.5f) + "}\nGlowSize {\n" + env(2) + "}\nGlowShininess {\n" +
             env(10) + "}\nGlowColor 1 0.5 0.25 1\nParticles yes\nParticleSize 8 2\nParticleThreshold 3\n"
                       "ParticleAttenuation 1 0 0.5 1\nParticleColor 0 1 0 0.5\nZoom yes\nZoomShader \"zoom\"\n"
                       "ZoomCount {\n" + env(3) + "}\nZoomTime {\n" + env(-1) + "}\nType STATIC\n"
                                                                                 "Object \"tile.msh\"\n}\n",
         "m",
         Lines{"\tMesh {", "\t\tType MESH STATIC", "\t\tObject \"tile.msh\"", "\t\tTwoPassBlending yes",
               "\t\tSurfaceBlending yes", "\t\tLazyPoints no", "\t\tLazyLagRate 0.5", "\t\tGlowShader \"glow\"",
               "\t\tGlowShells 4"} +
             envelopeBlock(2, "GlowIntensity", "0.5") + envelopeBlock(2, "GlowSize", "2") +
             envelopeBlock(2, "GlowShininess", "10") +
             Lines{"\t\tGlowColor 1 0.5 0.25 1", "\t\tParticles yes", "\t\tParticleSize 2 8", "\t\tParticleThreshold 3",
                   "\t\tParticleAttenuation 1 0 0.5 1", "\t\tParticleColor 0 1 0 0.5", "\t\tZoom yes",
                   "\t\tZoomShader \"zoom\""} +
             envelopeBlock(2, "ZoomCount", "3") + envelopeBlock(2, "ZoomTime", "-1") + body(1, "m") + Lines{"\t}"}},
        // "MirrorType ", then indent + 1 TABs, then the type.
        {"Mirror {",
         "Group {\nName \"g\"\n}\nMirror {\nName \"mi\"\nPlane 0 0 1 0\nPlanePosition 1 2 3\nPlaneSize 2 2 0\n"
         "Attach \"g\"\n}\n",
         "mi",
         Lines{"\tMirror {", "\t\tMirrorType \t\tPLANE", "\t\tPlanePosition 1 2 3", "\t\tPlaneSize 2 2 0",
               "\t\tPlane 0 0 1 0", "\t\tAttach \"g\""} +
             body(1, "mi") + Lines{"\t}"}},
        {"Mirror {", "Mirror {\nName \"mm\"\nMirrorType MESH\nMesh \"mirror.msh\"\n}\n", "mm",
         Lines{"\tMirror {", "\t\tMirrorType \t\tMESH", "\t\tMesh \"mirror.msh\""} + body(1, "mm") + Lines{"\t}"}},
        // The morph amount's envelope without indentation.
        {"Morph {",
         "Morph {\nName \"mo\"\nType MESH\nNumMeshes 2\nMesh \"morph1.msh\"\nMesh \"morph2.msh\"\nMorphAmount {\n" +
             env(0.5f) + "}\n}\n",
         "mo",
         Lines{"\tMorph {", "\t\tType MESH DYNAMIC", "\t\tNumMeshes 2", "\t\tMesh \"morph1.msh\"",
               "\t\tMesh \"morph2.msh\"", "\t\tMorphAmount {"} +
             envelope(0, "0.5") + Lines{"\t\t}"} + defaultOptions() + body(1, "mo") + Lines{"\t}"}},
        {"Octree {", "Octree {\nName \"o\"\nMaxTris 10\nBoxSide 5\nMaxDepth 3\nType STATIC\nObject \"octree.msh\"\n}\n",
         "o",
         Lines{"\tOctree {", "\t\tMaxTris 10", "\t\tBoxSide 5", "\t\tMaxDepth 3", "\t\tType MESH DYNAMIC",
               "\t\tObject \"octree.msh\""} +
             body(1, "o") + Lines{"\t}"}},
        // The particle-system block starts at the beginning of the line
        // whatever the nesting; it comes before the node's own lines.
        {"Particles {",
         "Particles {\nName \"p\"\nParticleSystem {\nName \"s\"\nMax 16\nSpawnRate {\n" + env(4) +
             "}\nGenerator {\nType \"Rain\"\nFlags Respawn\nLifespan 2\nMassVariance 0.5\nMass 3\n"
             "ParticleSizeVariance 0.25\nParticleSize 2\nParticleColor 1 0.5 0\nRadius 10\nTop 20\nBottom -1\n"
             "Speed 4\nWindDistortFactor 0.5\nWindDirection 1 0 0\n}\nRenderer {\nShader \"particles\"\n"
             "Type \"Points\"\nSize 3\n}\nRadialForce {\nCenter 1 2 3\nRadius 3\nStrength 1\n}\n"
             "Force {\nDirection 0 -2 0\nStrength 9.5\n}\nForceToVelocity\nReflectionPlane {\nPosition 0 -1 0\n"
             "Normal 0 2 0\nBounciness 0.5\n}\nReflectionSphere {\nPosition 0 0 1\nRadius 1\nBounciness 1\n}\n}\n}\n",
         "p",
         Lines{"\tParticles {", "ParticleSystem {", "\tName\t\"s\"", "\tMax\t16", "\tSpawnRate {"} + envelope(0, "4") +
             Lines{"\t}", "\tGenerator {", "\t\tType\t\"Rain\"", "\t\tFlags Respawn", "\t\tLifespan 2",
                   "\t\tMassVariance 0.5", "\t\tMass 3", "\t\tParticleSizeVariance 0.25", "\t\tParticleSize 2",
                   "\t\tParticleColor 1 0.5 0", "\t\tRadius 10", "\t\tTop 20", "\t\tBottom -1", "\t\tSpeed 4",
                   "\t\tWindDistortFactor 0.5", "\t\tWindDirection 1 0 0", "\t}", "\tRenderer {",
                   "\t\tShader\t\"particles\"", "\t\tType\t\"Points\"", "\t\tSize\t3", "\t}", "\tRadialForce {",
                   "\t\tCenter 1 2 3", "\t\tRadius 3", "\t\tStrength 1", "\t}", "\tForce {", "\t\tDirection 0 -1 0",
                   "\t\tStrength 9.5", "\t}", "\tForceToVelocity", "\tReflectionPlane {", "Position 0 -1 0",
                   "Normal 0 1 0", "Bounciness 0.5", "\t}", "\tReflectionSphere {", "Position 0 0 1", "Radius 1",
                   "Bounciness 1", "\t}", "}"} +
             body(1, "p") + Lines{"\t}"}},
        // The whole group part: enable envelope, node part (ForceVisible,
        // pivot, keyframer, controllers), children.
        {"Group {",
         "Group {\nName \"g\"\nEnable no\nEnable {\n" + env(1) + "}\nForceVisible yes\nPivotPosition 1 2 3\n"
         "KeyframerLW {\nChannel 0\n" + env(4) + "}\nIKController {\nName \"ik\"\nNumIterations 16\n"
         "ProcessOrder END_TO_ROOT\nNumJoints 1\nNumGoals 1\nIKJoint {\nName \"j\"\nObject \"inner\"\nAllowRotZ yes\n"
         "MinRot 0 0 -1\nMaxRot 0 0 1\nDampRot 1 1 0.5\n}\nIKGoal {\nName \"goal\"\nTarget \"g\"\nEffector \"inner\"\n"
         "Weight 2\n}\n}\nGroup {\nName \"inner\"\n}\n}\n",
         "g",
         Lines{"\tGroup {", "\t\tName\t\"g\"", "\t\tEnable\tno"} + envelopeBlock(2, "Enable", "1") +
             Lines{"\t\tForceVisible\tyes", "\t\tPivotPosition\t1 2 3"} + keyframerLines(2, "4") +
             Lines{"\t\tIKController {", "\t\t\tName\t\"ik\"", "\t\t\tControlObject\t\"g\"",
                   "\t\t\tNumIterations\t16", "\t\t\tProcessOrder\tEND_TO_ROOT", "\t\t\tNumJoints\t1",
                   "\t\t\tIKJoint {", "\t\t\t\tName\t\"j\"", "\t\t\t\tObject\t\"inner\"", "\t\t\t\tAllowTrnX\tno",
                   "\t\t\t\tAllowTrnY\tno", "\t\t\t\tAllowTrnZ\tno", "\t\t\t\tMinTrn\t0 0 0", "\t\t\t\tMaxTrn\t0 0 0",
                   "\t\t\t\tDampTrn\t1 1 1", "\t\t\t\tAllowRotX\tno", "\t\t\t\tAllowRotY\tno",
                   "\t\t\t\tAllowRotZ\tyes", "\t\t\t\tMinRot\t0 0 -1", "\t\t\t\tMaxRot\t0 0 1",
                   "\t\t\t\tDampRot\t1 1 0.5", "\t\t\t}", "\t\t\tNumGoals\t1", "\t\t\tIKGoal {",
                   "\t\t\t\tName\t\"goal\"", "\t\t\t\tTarget\t\"g\"", "\t\t\t\tEffector\t\"inner\"",
                   "\t\t\t\tWeight\t2", "\t\t\t}", "\t\t}", "\t\tGroup {", "\t\t\tName\t\"inner\"",
                   "\t\t\tEnable\tyes", "\t\t}", "\t}"}},
        // Joint and goal nodes that were not found are not written.
        {"Group {",
         "Group {\nName \"lonely\"\nIKController {\nNumJoints 1\nNumGoals 1\nIKJoint {\nObject \"nowhere\"\n"
         "AllowTrnY yes\n}\nIKGoal {\nTarget \"nothing\"\nEffector \"lonely\"\n}\n}\n}\n",
         "lonely",
         Lines{"\tGroup {", "\t\tName\t\"lonely\"", "\t\tEnable\tyes", "\t\tIKController {",
               "\t\t\tControlObject\t\"lonely\"", "\t\t\tNumIterations\t128", "\t\t\tProcessOrder\tROOT_TO_END",
               "\t\t\tNumJoints\t1", "\t\t\tIKJoint {", "\t\t\t\tAllowTrnX\tno", "\t\t\t\tAllowTrnY\tyes",
               "\t\t\t\tAllowTrnZ\tno", "\t\t\t\tMinTrn\t0 0 0", "\t\t\t\tMaxTrn\t0 0 0", "\t\t\t\tDampTrn\t1 1 1",
               "\t\t\t\tAllowRotX\tno", "\t\t\t\tAllowRotY\tno", "\t\t\t\tAllowRotZ\tno", "\t\t\t\tMinRot\t0 0 0",
               "\t\t\t\tMaxRot\t0 0 0", "\t\t\t\tDampRot\t1 1 1", "\t\t\t}", "\t\t\tNumGoals\t1", "\t\t\tIKGoal {",
               "\t\t\t\tEffector\t\"lonely\"", "\t\t\t\tWeight\t1", "\t\t\t}", "\t\t}", "\t}"}},
        {"Reference {", "Group {\nName \"src\"\n}\nReference {\nName \"r\"\nRefNode \"src\"\n}\n", "r",
         Lines{"\tReference {", "\t\tRefNode \"src\""} + body(1, "r") + Lines{"\t}"}},
        // The light part: "Key\t" and the values; no "Direction " line.
        {"DirectionalLight {",
         "DirectionalLight {\nName \"sun\"\nAmbient 0.1 0.2 0.3 1\nDiffuse 1 0.5 0.25 1\nSpecular 0 0 0 1\n"
         "Attenuation 1 0.5 0.25\nDirection 0 -1 0\n}\n",
         "sun",
         Lines{"\tDirectionalLight {", "\t\tAmbient\t0.1 0.2 0.3 1", "\t\tDiffuse\t1 0.5 0.25 1",
               "\t\tSpecular\t0 0 0 1", "\t\tAttenuation\t1 0.5 0.25"} +
             body(1, "sun") + Lines{"\t}"}},
        {"SpotLight {", "SpotLight {\nName \"spot\"\nCutoff 30\nExponent 2\nLength 20\nPosition 0 5 0\nDirection 0 0 1\n}\n",
         "spot",
         Lines{"\tSpotLight {", "\t\tCutoff 30", "\t\tExponent 2", "\t\tLength 20", "\t\tAmbient\t0 0 0 1",
               "\t\tDiffuse\t0.8 0.8 0.8 1", "\t\tSpecular\t1 1 1 1", "\t\tAttenuation\t1 0 0"} +
             body(1, "spot") + Lines{"\t}"}},
        {"PointLight {", "PointLight {\nName \"pl\"\nRadius 1 2 3\nSize 2\nColor 1 0 0 1\nShader \"light\"\n}\n", "pl",
         Lines{"\tPointLight {", "\t\tRadius 1 2 3", "\t\tSize 2", "\t\tColor 1 0 0 1", "\t\tShader \"light\""} +
             body(1, "pl") + Lines{"\t}"}},
        {"Camera {", "Camera {\nName \"eye\"\nFOV 50\nClipPlanes 1 100\nFovAmount {\n" + env(30) + "}\nActive yes\n}\n",
         "eye",
         Lines{"\tCamera {", "\t\tClipPlanes\t1 100", "\t\tFOV\t50"} + envelopeBlock(2, "FovAmount", "30") +
             body(1, "eye") + Lines{"\t}"}},
        {"ShadowPlane {", "ShadowPlane {\nName \"sp\"\nPlane 0 1 0 0\nLight 4 10 0 1\nPosition 1 0 1\nSize 5 0 5\n}\n",
         "sp",
         Lines{"\tShadowPlane {", "\t\tPlane 0 1 0 0", "\t\tLight 4 10 0 1", "\t\tPosition 1 0 1", "\t\tSize 5 0 5"} +
             body(1, "sp") + Lines{"\t}"}},
        // The Part leaves the order of the emitter line open (its writer and
        // reader disagree); the numbers come first, where the reader takes them.
        {"Sparks {", "Group {\nName \"src\"\n}\nSparks {\nName \"sk\"\nShader \"spark\"\nNode 10 1 0.5 2 \"src\"\n}\n",
         "sk", Lines{"\tSparks {", "\t\tShader \"spark\"", "\t\tNode 10 1 0.5 2 \"src\""} + body(1, "sk") + Lines{"\t}"}},
        // Every line at indent + 1, the block's own head and brace too.
        {"LensFlare {",
         "Group {\nName \"sun\"\n}\nLensFlare {\nName \"lf\"\nFlare 0 0.5 1 1 0.5 0.25 1\nFlare 3 -1 2 0 0 1 0.5\n"
         "Node \"sun\"\n}\n",
         "lf",
         Lines{"\t\tLensFlare {", "\t\tFlare\t0 0.5 1 1 0.5 0.25 1", "\t\tFlare\t3 -1 2 0 0 1 0.5", "\t\tNode\t\"sun\""} +
             body(1, "lf") + Lines{"\t\t}"}},
        {"Volumizer {",
         "Group {\nName \"em\"\n}\nMesh {\nName \"vo\"\nObject \"tile.msh\"\n}\nVolumizer {\nName \"v\"\nEmitter \"em\"\nVolume \"vo\"\n"
         "Shader \"vol\"\nColor 1 0.5 0.25 1\nLength {\n" + env(2) + "}\nStrength {\n" + env(3) + "}\nDensity {\n" +
             env(4) + "}\n}\n",
         "v",
         Lines{"\tVolumizer {", "\t\tEmitter \"em\"", "\t\tVolume \"vo\"", "\t\tShader \"vol\"",
               "\t\tColor 1 0.5 0.25 1"} +
             envelopeBlock(2, "Length", "2") + envelopeBlock(2, "Strength", "3") + envelopeBlock(2, "Density", "4") +
             body(1, "v") + Lines{"\t}"}},
        {"CubeGrid {",
         "CubeGrid {\nName \"cg\"\nGridSize 6\nShader \"grid\"\nThreshold 0.25\nThreshold {\n" + env(0.5f) +
             "}\nMetaObject {\nName \"ball\"\nType SPHERE\nRadius 8\n}\n}\n",
         "cg",
         Lines{"\tCubeGrid {", "\t\tGridSize\t6", "\t\tShader\t\"grid\"", "\t\tThreshold\t0.25"} +
             envelopeBlock(2, "Threshold", "0.5") + body(1, "cg") +
             Lines{"\t\tMetaObject {", "\t\t\tType SPHERE", "\t\t\tRadius 8", "\t\t\tName\t\"ball\"",
                   "\t\t\tEnable\tyes", "\t\t}", "\t}"}},
        {"MetaObject {", "MetaObject {\nName \"torus\"\nType TORUS\nRevolution 4\nDisk 1.5\n}\n", "torus",
         Lines{"\tMetaObject {", "\t\tType TORUS", "\t\tRevolution 4", "\t\tDisk 1.5"} + body(1, "torus") +
             Lines{"\t}"}},
        {"MetaObject {", "MetaObject {\nName \"cube\"\nType CUBE\nSide 3\nN 2.5\n}\n", "cube",
         Lines{"\tMetaObject {", "\t\tType CUBE", "\t\tSide 3", "\t\tN 2.5"} + body(1, "cube") + Lines{"\t}"}},
        // The message's own lines unindented; envelopes in the writer's
        // order. The node is made ForceVisible, and written so.
        {"Text {",
         "Text {\nName \"t\"\nMessage {[\nTwo\nlines\n]}\nAlpha {\n" + env(0.5f) + "}\nFontSize 16 24\n"
         "FontKerningX {\n" + env(2) + "}\nFontColor 1 0 0 1\nFontRotation {\n" + env(1) + "}\nDrawMode ADDITIVE\n"
         "Font \"font.tga\"\n}\n",
         "t",
         Lines{"\tText {", "\t\tMessage\t{[", "Two", "lines", "\t\t]}"} + envelopeBlock(2, "Alpha", "0.5") +
             envelopeBlock(2, "FontRotation", "1") + envelopeBlock(2, "FontKerningX", "2") +
             Lines{"\t\tFontSize\t16 24", "\t\tFontColor\t1 0 0 1", "\t\tDrawMode\tADDITIVE", "\t\tFont\t\"font.tga\""} +
             body(1, "t") + Lines{"\t\tForceVisible\tyes", "\t}"}},
        {"ParticleImage {",
         "ParticleImage {\nName \"pi\"\nAlpha {\n" + env(0.5f) + "}\nDistance {\n" + env(2) + "}\nParticleScale {\n" +
             env(3) + "}\nMaxDistance 40\nImage \"pic.tga\"\nParticleImage \"sprite.tga\"\n}\n",
         "pi",
         Lines{"\tParticleImage {"} + envelopeBlock(2, "Alpha", "0.5") + envelopeBlock(2, "Distance", "2") +
             envelopeBlock(2, "ParticleScale", "3") +
             Lines{"\t\tMaxDistance\t40", "\t\tImage\t\"pic.tga\"", "\t\tParticleImage\t\"sprite.tga\""} +
             body(1, "pi") + Lines{"\t\tForceVisible\tyes", "\t}"}},
        // The roots: the shadow map's lines with a blank after each key; the
        // per-pixel roots write no shadow keys.
        {"DefaultLighting {",
         "DefaultLighting {\nName \"root\"\nShadows yes\nShadowColor 0 0 0 0.5\nShadowImage \"shadow.tga\"\n"
         "Group {\nName \"inside\"\n}\n}\n",
         "",
         Lines{"\tDefaultLighting {", "\t\tShadows yes", "\t\tShadowColor 0 0 0 0.5", "\t\tShadowImage \"shadow.tga\""} +
             body(1, "root") + Lines{"\t\tGroup {", "\t\t\tName\t\"inside\"", "\t\t\tEnable\tyes", "\t\t}", "\t}"}},
        {"PerPixelLighting {", "PerPixelLighting {\nName \"pp\"\nShadows yes\nShadowColor 1 0 0 1\n}\n", "",
         Lines{"\tPerPixelLighting {"} + body(1, "pp") + Lines{"\t}"}},
        {"PerPixelBumpMapLighting {", "PerPixelBumpMapLighting {\nName \"bump\"\nShadows yes\n}\n", "",
         Lines{"\tPerPixelBumpMapLighting {"} + body(1, "bump") + Lines{"\t}"}},
    };
}

// Every case is checked first; then every kind in the child and root kind tables must be the head
// of some case, so a new kind without expected lines fails here.
TEST_F(NodeWritersTest, EveryKindWritesTheLinesOfItsWriterSteps)
{
    // A set, so kinds with several cases, such as Mirror, Group and MetaObject, count once.
    std::set<std::string> covered;
    // An ASSERT inside expectWritten ends only that call, so the later cases still run.
    for (const WriterCase& c : nodeCases()) {
        expectWritten(c);
        covered.insert(c.head);
    }
    // count on a set is 1 or 0, so the check only asks that the head be present.
    for (SG::NodeKindTable table : {SG::childNodeKinds(), SG::rootNodeKinds()})
        for (int i = 0; i < table.count; ++i)
            EXPECT_EQ(covered.count(table.rows[i].head), 1u) << table.rows[i].head << " has no table of lines";
}

// One deformer sub-block of a DeformMesh without a mesh, as written at
// indent 2: the keys in the kind's writer order, a key with both forms as
// its envelope block when it has one, else as the constant.
struct DeformerCase {
    // The sub-block's script, placed inside a DeformMesh named d.
    std::string block;
    Lines lines;
};

TEST_F(NodeWritersTest, DeformersWriteTheirKeysInTheirWriterOrder)
{
    // Expected keys follow the writer's order, whatever the script's. Bend is given BendAngle
    // first and Axis last, yet it writes Axis, the default Dir 0, From as its envelope, To as the
    // constant 2, then BendAngle. Keys left out come back at their defaults, such as Melt's YBR 0
    // or the second Wave's Axis 1, Displace 6 and FiniteRange no.
    const DeformerCase cases[] = {
        {"Bend {\nBendAngle {\n" + env(3) + "}\nTo 2\nFrom {\n" + env(-1) + "}\nAxis 0\n}\n",
         Lines{"\t\tBend {", "\t\t\tAxis 0", "\t\t\tDir 0"} + envelopeBlock(3, "From", "-1") +
             Lines{"\t\t\tTo 2"} + envelopeBlock(3, "BendAngle", "3") + Lines{"\t\t}"}},
        {"Melt {\nVis 2\nZBR {\n" + env(5) + "}\nBulge {\n" + env(50) + "}\nSize 1 2 3\nCenter 0 1 0\nNegAxis no\n"
         "Axis 4\n}\n",
         Lines{"\t\tMelt {", "\t\t\tAxis 4", "\t\t\tNegAxis no", "\t\t\tCenter 0 1 0", "\t\t\tSize 1 2 3"} +
             envelopeBlock(3, "Bulge", "50") + Lines{"\t\t\tYBR 0"} + envelopeBlock(3, "ZBR", "5") +
             Lines{"\t\t\tVis 2", "\t\t}"}},
        {"SinWave {\nAxis 3\nAmp1 2\nAmp2 {\n" + env(0.5f) + "}\nWave 4\nPhase 0.25\nDecay 1\nFlex {\n" + env(1.5f) +
             "}\n}\n",
         Lines{"\t\tSinWave {", "\t\t\tAxis 3", "\t\t\tAmp1 2"} + envelopeBlock(3, "Amp2", "0.5") +
             Lines{"\t\t\tWave 4", "\t\t\tPhase 0.25", "\t\t\tDecay 1"} + envelopeBlock(3, "Flex", "1.5") +
             Lines{"\t\t}"}},
        {"Taper1 {\nAxis 1\nCenter 0 0 1\nMin -2 -1 -1\nMax 1 1 2\nFactor {\n" + env(0.5f) + "}\n}\n",
         Lines{"\t\tTaper1 {", "\t\t\tAxis 1", "\t\t\tCenter 0 0 1", "\t\t\tMin -2 -1 -1", "\t\t\tMax 1 1 2"} +
             envelopeBlock(3, "Factor", "0.5") + Lines{"\t\t}"}},
        {"Taper2 {\nAxis 2\nFactorB {\n" + env(2) + "}\n}\n",
         Lines{"\t\tTaper2 {", "\t\t\tAxis 2", "\t\t\tCenter 0 0 0", "\t\t\tMin -1 -1 -1", "\t\t\tMax 1 1 1"} +
             envelopeBlock(3, "FactorB", "2") + Lines{"\t\t}"}},
        {"Twist {\nAxis 4\nCoords 3\nSize 2 2 2\nCenter 1 0 0\nTwistAngle {\n" + env(1) + "}\n}\n",
         Lines{"\t\tTwist {", "\t\t\tAxis 4", "\t\t\tCoords 3", "\t\t\tSize 2 2 2", "\t\t\tCenter 1 0 0"} +
             envelopeBlock(3, "TwistAngle", "1") + Lines{"\t\t}"}},
        {"Wave {\nAxis 2\nDisplace 3\nAmplitude 0.5\nPhase {\n" + env(2) + "}\nFiniteRange yes\nRange {\n" + env(4) +
             "}\nWavelength {\n" + env(8) + "}\n}\n",
         Lines{"\t\tWave {", "\t\t\tAxis 2", "\t\t\tDisplace 3", "\t\t\tAmplitude 0.5"} +
             envelopeBlock(3, "Phase", "2") + Lines{"\t\t\tFiniteRange yes"} + envelopeBlock(3, "Range", "4") +
             envelopeBlock(3, "Wavelength", "8") + Lines{"\t\t}"}},
        {"Wave {\nAmplitude {\n" + env(1) + "}\nRange 3\n}\n",
         Lines{"\t\tWave {", "\t\t\tAxis 1", "\t\t\tDisplace 6"} + envelopeBlock(3, "Amplitude", "1") +
             Lines{"\t\t\tFiniteRange no", "\t\t\tRange 3", "\t\t}"}},
        {"Vortex {\nAxis 2\nAngle 0.5\nCenter 1 2 3\nSize 4 5 6\n}\n",
         Lines{"\t\tVortex {", "\t\t\tAxis 2", "\t\t\tAngle 0.5", "\t\t\tCenter 1 2 3", "\t\t\tSize 4 5 6", "\t\t}"}},
        {"Vortex {\nVortexAngle {\n" + env(2) + "}\n}\n",
         Lines{"\t\tVortex {", "\t\t\tAxis 1"} + envelopeBlock(3, "VortexAngle", "2") +
             Lines{"\t\t\tCenter 0 0 0", "\t\t\tSize 1 1 1", "\t\t}"}},
        {"Perlin {\nAxis 7\nDisplace 5\nType 3\nOffsetZ {\n" + env(1) + "}\nFrequency {\n" + env(2) + "}\n}\n",
         Lines{"\t\tPerlin {", "\t\t\tAxis 7", "\t\t\tDisplace 5", "\t\t\tType 3"} +
             envelopeBlock(3, "Frequency", "2") + envelopeBlock(3, "OffsetZ", "1") + Lines{"\t\t}"}},
    };
    std::set<std::string> covered;
    for (const DeformerCase& c : cases) {
        // The first line, such as "Bend {", names the kind.
        std::string head = c.block.substr(0, c.block.find('\n'));
        covered.insert(head);
        // The DeformMesh has no Type or Object, so after its sub-block it writes only the default
        // mesh options.
        std::unique_ptr<SG::Group> root(
            scenetest::parse("DefaultLighting {\nDeformMesh {\nName \"d\"\n" + c.block + "}\n}\n"));
        ASSERT_TRUE(root) << head;
        SG::Group* node = root->find("d");
        ASSERT_NE(node, nullptr) << head;
        std::ostringstream out;
        EXPECT_TRUE(node->write(out, 1)) << head;
        Lines written = splitLines(out.str());
        // The head, the sub-block, then the options of a node without a mesh.
        Lines expected = Lines{"\tDeformMesh {"} + c.lines + defaultOptions() + body(1, "d") + Lines{"\t}"};
        // difference names the first wrong line, so one misplaced key shows there rather than as a
        // whole-list mismatch.
        EXPECT_EQ(difference(written, expected), "") << head;
    }
    // Wave and Vortex have two cases each, so the eleven cases give nine heads.
    EXPECT_EQ(covered.size(), 9u) << "one case at least for each of the nine kinds";
}

} // namespace
