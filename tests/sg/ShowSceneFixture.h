#pragma once

// A scene of the sample show, loaded as its Scene effect loads it: the
// segment's shader script, the show's generated meshes, then the scene.
#include "sg/SceneTestSupport.h"

#include "mesh/MeshMgr.h"
#include "render/ShaderLoader.h"
#include "sg/Scene.h"
#include "sg/SceneLoader.h"
#include "tools/ShowFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ShowSceneTest : public scenetest::MeshSceneTest {
protected:
    void TearDown() override
    {
        // The show's meshes hold their shaders: they go before the shaders.
        scene.reset();
        MeshMgr::instance->clear();
        MeshSceneTest::TearDown();
    }
    // Files are named from the show folder; the scene is in `scene`.
    void loadShowScene(const std::string& shaderFile, const std::string& sceneFile)
    {
        ShaderLoader shaders;
        ASSERT_TRUE(shaders.load(showFolder() + "/" + shaderFile, nullptr)) << shaderFile;
        MeshMgr::instance->registerDefaults();
        MeshMgr::instance->addSearchPath(showFolder() + "/data/obj/");
        scene = std::make_unique<SG::Scene>();
        SceneLoader loader;
        scene->setRoot(loader.load(showFolder() + "/" + sceneFile));
        ASSERT_NE(scene->getRoot(), nullptr) << sceneFile;
    }
    std::unique_ptr<SG::Scene> scene;
};
