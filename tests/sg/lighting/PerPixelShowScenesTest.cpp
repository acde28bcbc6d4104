// The sample show's per-pixel scenes, loaded and drawn as its Scene effects
// draw them.
#include "sg/lighting/LightingSceneFixture.h"

#include "render/Image.h"
#include "render/PixelFormat.h"
#include "sg/SceneLoader.h"

#include <filesystem>
#include <string>

namespace {

class PerPixelShowScenesTest : public LightingSceneTest {
protected:
    void SetUp() override
    {
        LightingSceneTest::SetUp();
        loadShowShaders();
        Ref flare = ImageMgr::instance->loadImage("flare.png", PF_RGBA, GL_TEXTURE_2D);
        ASSERT_TRUE(flare);
        flare.as<Image>()->setAlias("flare");
        ShaderLoader shaders;
        ASSERT_TRUE(shaders.load(showFolder() + "/data/shader/perpixel.shader", nullptr));
        for (const char* name : {"perpixel.flare", "floor", "knot"})
            held.push_back(ShaderMgr::instance->findShader(name));
        MeshMgr::instance->registerDefaults();
        MeshMgr::instance->addSearchPath(showFolder() + "/data/obj/");
    }
    std::unique_ptr<SG::Scene> load(const std::string& file)
    {
        auto loaded = std::make_unique<SG::Scene>();
        SceneLoader loader;
        loaded->setRoot(loader.load(showFolder() + "/" + file));
        EXPECT_NE(loaded->getRoot(), nullptr) << file;
        return loaded;
    }
    // The pixels the scene lights at a show time through its camera.
    int litPixels(SG::Scene& scene, const char* camera, float time)
    {
        if (!scene.getRoot())
            return 0;
        scene.update(time);
        ::Camera* view = CameraMgr::instance->findCamera(camera);
        EXPECT_NE(view, nullptr) << camera;
        if (view)
            CameraMgr::instance->setCurrentCamera(view);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        scene.render();
        glDisable(GL_LIGHTING);
        int lit = 0;
        for (const RGBA& p : readPixels(0, 0, W, H))
            lit += p.r + p.g + p.b > 60;
        return lit;
    }
};

// Both loaded at once, one after the other as the timeline plays them.
TEST_F(PerPixelShowScenesTest, BothScenesLightTheirFloor)
{
    std::unique_ptr<SG::Scene> lit = load("data/scene/perpixel.scene");
    std::unique_ptr<SG::Scene> bumped = load("data/scene/perpixel_bump.scene");
    for (float t : {144.5f, 145.0f, 147.9f})
        EXPECT_GT(litPixels(*lit, "perpixel.view", t), W * H / 8) << t;
    for (float t : {148.1f, 149.0f, 151.0f})
        EXPECT_GT(litPixels(*bumped, "bumpmap.view", t), W * H / 8) << t;
    bumped.reset();
    lit.reset();
}

} // namespace
