#include "SceneTestSupport.h"

#include "anim/KeyframerLW.h"
#include "app/Extensions.h"
#include "core/Logger.h"
#include "sg/Group.h"
#include "sg/SceneLoader.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

namespace {

// Lights read the driver's limit when made: every test here has the context.
class ContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
    }
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ContextEnvironment);

} // namespace

namespace scenetest {

std::string constantEnvelope(float value)
{
    std::ostringstream out;
    out << "{ Envelope\n1\nKey " << value << " 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
    return out.str();
}

std::string rampEnvelope(float t0, float v0, float t1, float v1)
{
    std::ostringstream out;
    out << "{ Envelope\n2\nKey " << v0 << ' ' << t0 << " 3 0 0 0 0 0 0 0\nKey " << v1 << ' ' << t1
        << " 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
    return out.str();
}

std::string lwChannel(int channel, float value)
{
    return "Channel " + std::to_string(channel) + "\n" + constantEnvelope(value);
}

std::string lwKeyframer(const std::string& channels)
{
    return "KeyframerLW {\n" + channels + "}\n";
}

KeyframerLW* keyframer(const std::string& channels)
{
    auto made = std::make_unique<KeyframerLW>();
    std::istringstream in(channels + "}\n");
    EXPECT_TRUE(made->load(in));
    return made.release();
}

SG::Group* parse(const std::string& text)
{
    std::istringstream in(text);
    SceneLoader loader;
    return loader.parse(in);
}

std::string written(const SG::Group& node)
{
    std::ostringstream out;
    EXPECT_TRUE(node.write(out, 0));
    return out.str();
}

LogCapture::LogCapture()
{
    static int serial = 0;
    path = "scene-test-" + std::to_string(++serial) + ".log";
    Logger::instance->open(path);
}

LogCapture::~LogCapture()
{
    if (!closed)
        Logger::instance->close();
    std::remove(path.c_str());
}

std::string LogCapture::text()
{
    if (!closed)
        Logger::instance->close();
    closed = true;
    return readWholeFile(path);
}

} // namespace scenetest

#include <GL/gl.h>

namespace scenetest {

QuadNode::QuadNode(float r, float g, float b, bool lit, float half) : color{r, g, b}, lit(lit), half(half) {}

void QuadNode::draw()
{
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    if (lit) {
        glEnable(GL_LIGHTING);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        const float noAmbient[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
        const float noSpecular[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, noSpecular);
    } else {
        glDisable(GL_LIGHTING);
    }
    glColor3fv(color);
    glNormal3f(0, 0, -1);
    // A fine grid: fixed-function light is computed at the vertices.
    const int cells = 40;
    const float step = 2.0f * half / cells;
    glBegin(GL_QUADS);
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            float x = -half + i * step, y = -half + j * step;
            glVertex3f(x, y, 0);
            glVertex3f(x + step, y, 0);
            glVertex3f(x + step, y + step, 0);
            glVertex3f(x, y + step, 0);
        }
    }
    glEnd();
    glPopAttrib();
}

} // namespace scenetest
