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

// The knot as the camera sees it, the floor switched off so that the depth
// buffer marks the knot's own pixels: through both halves of the segment
// the lights reach the side the camera looks at, so the knot never shows as
// a dark shape.
TEST_F(PerPixelShowScenesTest, KnotIsLitOnTheSideTheCameraSees)
{
    struct Half {
        const char* file;
        const char* floor;
        const char* camera;
        float from;
    };
    const Half halves[] = {{"perpixel.scene", "perpixel.floor", "perpixel.view", 144.0f},
                           {"perpixel_bump.scene", "bumpmap.floor", "bumpmap.view", 148.0f}};
    for (const Half& half : halves) {
        std::unique_ptr<SG::Scene> scene = load("data/scene/" + std::string(half.file));
        ASSERT_NE(scene->getRoot(), nullptr);
        SG::Group* floor = scene->getRoot()->find(half.floor);
        ASSERT_NE(floor, nullptr) << half.floor;
        floor->enabled = false;
        for (float t = half.from + 0.25f; t < half.from + 4.0f; t += 0.5f) {
            litPixels(*scene, half.camera, t);
            std::vector<float> depth(size_t(W * H));
            glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
            const std::vector<RGBA> colour = readPixels(0, 0, W, H);
            double sum = 0.0;
            int knot = 0;
            for (size_t i = 0; i < depth.size(); ++i) {
                if (depth[i] < 1.0f) {
                    sum += (colour[i].r + colour[i].g + colour[i].b) / 3.0;
                    ++knot;
                }
            }
            ASSERT_GT(knot, W * H / 200) << half.file << " at " << t;
            EXPECT_GT(sum / knot, 25.0) << half.file << " at " << t;
        }
    }
}

} // namespace
