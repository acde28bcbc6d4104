#pragma once

#include <string>

class KeyframerLW;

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
