#pragma once

#include "support/LogCapture.h"

#include <cstdint>
#include <string>

class EdgeMesh;
class KeyframerLW;
class Mesh;

namespace SG {
class Group;
}

namespace scenetest {

// One key at time 0 holding the value.
std::string constantEnvelope(float value);
// Linear keys (t0, v0) and (t1, v1).
std::string rampEnvelope(float t0, float v0, float t1, float v1);
// A "KeyframerLW {" block with the given channels held constant.
std::string lwKeyframer(const std::string& channels);
std::string lwChannel(int channel, float value);

// A loaded KeyframerLW with these channel lines.
KeyframerLW* keyframer(const std::string& channels);

// An n × n grid of white squares over ±half in z = 0 facing −z, with
// normals, colours and texture coordinates; 2n² triangles on no shader.
::Mesh* gridMesh(const std::string& name, int n, float half);

// Parses a script through SceneLoader::parse; the caller owns the root.
SG::Group* parse(const std::string& text);
// A closed box from lo to hi with outward faces, white, each face a grid of
// cells × cells quads (fixed-function light is computed at the vertices).
::Mesh* boxMesh(const std::string& name, const float lo[3], const float hi[3], uint16_t flags, int cells = 1);
// Writes a node's block through its writer.
std::string written(const SG::Group& node);

// A square of cells × cells quads in the XY plane facing −Z, ±half, in one
// colour (white by default); with edges an EdgeMesh with its edges built;
// with tangents a texture-coordinate set 0..1 and tangent space.
::Mesh* squareMesh(const std::string& name, float half, int cells = 8, bool edges = false, bool tangents = false,
                   const uint8_t colour[3] = nullptr);
// A closed cube ±half as an EdgeMesh with its edges built, white.
::Mesh* cubeMesh(const std::string& name, float half);
// One triangle (0, 1, 2) with its corners on the X axis at x = −1, 0 and 2
// as an EdgeMesh with its edges built: no area, so it has no edges.
::EdgeMesh* lineMesh(const std::string& name);
// Hands the mesh to the mesh registry, which owns it from then on.
void registerMesh(::Mesh* mesh);
// Registers a picture of the pixels (owned by it) with nearest filtering.
void addPicture(const std::string& name, int width, int height, int format, uint8_t* pixels);

// The log capture of every test folder.
using ::LogCapture;

} // namespace scenetest

#include "sg/Group.h"

namespace scenetest {

// A 2 by 2 quad in the node's XY plane facing −Z, in one colour; lit or not.
class QuadNode : public SG::Group {
public:
    QuadNode(float r, float g, float b, bool lit, float half = 1.0f);
    void draw() override;
    float color[3];
    bool lit;
    float half;
};

} // namespace scenetest

#include "mesh/Mesh.h"

namespace scenetest {

// A mesh without geometry that counts the draws made of it (each batch
// pass counts once), for the nodes that draw a mesh many times a frame.
class CountingMesh : public ::Mesh {
public:
    explicit CountingMesh(const std::string& name) { setName(name); }
    void draw(bool) override { ++draws; }
    void drawOpaque(bool) override { ++draws; }
    void drawBlended(bool) override { ++draws; }
    long long draws = 0;
};

} // namespace scenetest

#include "support/GLTestContext.h"

namespace scenetest {

// GL tests of whole scenes: empty mesh and camera registries, the viewport the
// window, the light allocator at 8; after each test the registries emptied,
// the state locks cleared and no GL error left.
class SceneGLTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers a mesh with the mesh registry, which owns it.
    static void addMesh(::Mesh* mesh);
};

} // namespace scenetest

#include <memory>

namespace SG {
class Scene;
}

namespace scenetest {

// The body parsed inside a DefaultLighting root.
std::unique_ptr<SG::Group> parseInRoot(const std::string& body);
// The message parsing the body in a root throws; empty when none.
std::string parseError(const std::string& body);
// The first node of the tree with exactly this name, as the kind, or null.
template <class Kind>
Kind* named(SG::Group& root, const std::string& name)
{
    return dynamic_cast<Kind*>(root.find(name));
}
// The child at the index as the kind, or null.
template <class Kind>
Kind* childOf(SG::Group& node, int index = 0)
{
    ListNode* child = node.children.first;
    for (int i = 0; child && i < index; ++i)
        child = child->next;
    return child ? dynamic_cast<Kind*>(static_cast<SG::Group*>(child->value)) : nullptr;
}

// GL tests of mesh nodes: a scene test that also empties the shader registry.
class MeshSceneTest : public SceneGLTest {
protected:
    void TearDown() override;
    // The body under a DefaultLighting root with a camera at (0, 0, −5)
    // looking along +Z (fov 60: about 44 pixels per unit at z = 0, world +x
    // to the left) and a white directional light.
    std::unique_ptr<SG::Scene> litScene(const std::string& body);
    // Updates and renders one frame with colour material; twoSided lights
    // the back faces too (normals rebuilt from the faces may face away).
    void litFrame(SG::Scene& scene, float time, bool twoSided = false);
    static int pixelsPerUnit();
};

} // namespace scenetest
