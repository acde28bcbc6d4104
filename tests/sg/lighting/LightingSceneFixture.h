#pragma once

// Scenes under a lighting-model root, lit through the sample show's own
// lighting shaders and read back from the window.
#include "sg/SceneTestSupport.h"

#include "math/EulerCamera.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "render/ImageMgr.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "sg/Scene.h"
#include "sg/lighting/Light.h"
#include "support/GLTestContext.h"
#include "tools/ShowFolders.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class LightingSceneTest : public GLTest {
protected:
    static constexpr int W = GLTestContext::WIDTH;
    static constexpr int H = GLTestContext::HEIGHT;

    void SetUp() override
    {
        GLTest::SetUp();
        MeshMgr::instance->clear();
        CameraMgr::instance->clear();
        CameraMgr::instance->setViewport(W, H);
        int limit = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &limit);
        SG::Light::resetAllocator(limit);
        ImageMgr::instance->registerReaders();
        ImageMgr::instance->addSearchPath(showFolder() + "/data/art/");
        // The application's state: culling on, depth test with LEQUAL.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    void TearDown() override
    {
        scene.reset();
        MeshMgr::instance->clear();
        CameraMgr::instance->clear();
        held.clear();
        ShaderMgr::instance->clear();
        ShaderMgr::resetStateLocks();
        ImageMgr::instance->clear();
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
    // The show's PerPixel* shaders with their maps and programs. A root
    // gives its shaders back when it goes, which deletes a shader no one
    // else holds: the test holds them for the next scene.
    void loadShowShaders()
    {
        ShaderLoader loader;
        ASSERT_TRUE(loader.load(showFolder() + "/data/shader/lighting.shader", nullptr));
        for (const char* name : {"PerPixelPointLightShader", "PerPixelSpotLightShader", "PerPixelBumpMapShader"})
            held.push_back(ShaderMgr::instance->findShader(name));
    }
    // A camera at (x, 0, z) looking along +Z with a 60 degree view.
    static std::string eye(float x, float z)
    {
        return "Camera {\nName \"eye\"\nActive yes\nFOV 60\n" +
               scenetest::lwKeyframer(scenetest::lwChannel(0, x) + scenetest::lwChannel(2, z)) + "}\n";
    }
    // A node placed at (x, y, z) by a keyframer.
    static std::string at(float x, float y, float z)
    {
        return scenetest::lwKeyframer(scenetest::lwChannel(0, x) + scenetest::lwChannel(1, y) +
                                      scenetest::lwChannel(2, z));
    }
    static std::string pointLight(const std::string& name, float x, float y, float z, float radius,
                                  const std::string& color = "1 1 1 1")
    {
        std::ostringstream out;
        out << "PointLight {\nName \"" << name << "\"\nRadius " << radius << ' ' << radius << ' ' << radius
            << "\nSize 0\nColor " << color << '\n'
            << at(x, y, z) << "}\n";
        return out.str();
    }
    static std::string meshNode(const std::string& object, float x, float y, float z, const std::string& type = "")
    {
        return "Mesh {\n" + (type.empty() ? std::string() : "Type " + type + "\n") + "Object \"" + object + "\"\n" +
               at(x, y, z) + "}\n";
    }
    // Builds the scene of the root block "<head> {" holding the body.
    void makeScene(const std::string& head, const std::string& body)
    {
        // The camera registry forgets the last scene's camera.
        scene.reset();
        CameraMgr::instance->clear();
        CameraMgr::instance->setViewport(W, H);
        scene = std::make_unique<SG::Scene>();
        scene->setRoot(scenetest::parse(head + " {\n" + body + "}\n"));
        ASSERT_NE(scene->getRoot(), nullptr);
    }
    // One frame as the show draws it: cleared buffers, update, render.
    void frame(float time = 0.0f)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene->update(time);
        scene->render();
    }
    // The mean of one channel over a square of pixels about (x, y).
    double mean(int x, int y, int channel = 0, int half = 3)
    {
        std::vector<RGBA> pixels = readPixels(x - half, y - half, 2 * half + 1, 2 * half + 1);
        double sum = 0.0;
        for (const RGBA& p : pixels)
            sum += channel == 0 ? p.r : channel == 1 ? p.g : p.b;
        return sum / double(pixels.size());
    }
    // The window column and row of a world point in the plane z = 0 seen
    // by the camera at (eyeX, 0, eyeZ): the view's right is world −X.
    static int column(float x, float eyeX, float eyeZ)
    {
        return int(std::lround(W / 2 - (x - eyeX) / -eyeZ / std::tan(30.0f * 3.14159265f / 180.0f) * (W / 2)));
    }
    static int row(float y, float eyeZ)
    {
        return int(std::lround(H / 2 + y / -eyeZ / std::tan(30.0f * 3.14159265f / 180.0f) * (H / 2)));
    }

    std::unique_ptr<SG::Scene> scene;
    std::vector<Ref> held;
};
