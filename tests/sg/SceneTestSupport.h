#pragma once

#include <cstdint>
#include <string>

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

// Parses a script through SceneLoader::parse; the caller owns the root.
SG::Group* parse(const std::string& text);
// A closed box from lo to hi with outward faces, white, each face a grid of
// cells × cells quads (fixed-function light is computed at the vertices).
::Mesh* boxMesh(const std::string& name, const float lo[3], const float hi[3], uint16_t flags, int cells = 1);
// Writes a node's block through its writer.
std::string written(const SG::Group& node);

// The log of what runs between construction and text().
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string text();

private:
    std::string path;
    bool closed = false;
};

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

