// Frames of the sample show's lit scene segments at 1024x768, each at a few
// show times through the camera the timeline uses then, beside the floor: a
// frame that only clears the buffers. The built show's scripts, shaders and
// meshes, drawn as a lit Scene effect draws them. The CPU column is the whole
// process's, the driver's drawing threads included: on a shared machine it
// stays steadier than the wall clock.
#include "GLBenchContext.h"
#include "math/Camera.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/PixelFormat.h"
#include "render/Ref.h"
#include "render/ShaderLoader.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "sg/Scene.h"
#include "sg/SceneLoader.h"
#include "sg/lighting/Light.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const int WIDTH = 1024, HEIGHT = 768;

const std::string& showFolder()
{
    static const std::string folder = std::string(DEMO_BUILD_DIR) + "/show";
    return folder;
}

// The shader scripts of the scene segments, with their pictures.
bool haveShow()
{
    static bool ok = [] {
        if (!haveBenchContext(WIDTH, HEIGHT))
            return false;
        ImageMgr::instance->registerReaders();
        ImageMgr::instance->addSearchPath(showFolder() + "/data/art/");
        // The flares' picture, which the show's own script names.
        Ref flare = ImageMgr::instance->loadImage("flare.png", PF_RGBA, GL_TEXTURE_2D);
        if (!flare)
            return false;
        flare.as<Image>()->setAlias("flare");
        static Ref held = flare;
        for (const char* script : {"lighting", "scene", "perpixel"}) {
            ShaderLoader loader;
            if (!loader.load(showFolder() + "/data/shader/" + script + ".shader", nullptr))
                return false;
        }
        // A scene gives its shaders back when it goes, which deletes a
        // shader no one else holds: the bench holds them all.
        static std::vector<Ref> shaders;
        for (ListNode* node = ShaderMgr::instance->shaders.first; node; node = node->next)
            shaders.push_back(Ref(static_cast<Shader*>(node->value)));
        MeshMgr::instance->registerDefaults();
        MeshMgr::instance->addSearchPath(showFolder() + "/data/obj/");
        CameraMgr::instance->setViewport(WIDTH, HEIGHT);
        int limit = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &limit);
        SG::Light::resetAllocator(limit);
        setApplicationGLState();
        return true;
    }();
    return ok;
}

void BM_ShowSceneClear(benchmark::State& state)
{
    if (!haveShow()) {
        state.SkipWithError("the built show did not load");
        return;
    }
    timeFrames(state, [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        finishDrawing();
    });
}

// One frame of the scene file at the show time through the named camera.
void showFrame(benchmark::State& state, const char* file, const char* camera, float time)
{
    if (!haveShow()) {
        state.SkipWithError("the built show did not load");
        return;
    }
    SG::Scene scene;
    SceneLoader loader;
    scene.setRoot(loader.load(showFolder() + "/data/scene/" + file));
    ::Camera* view = CameraMgr::instance->findCamera(camera);
    if (!scene.getRoot() || !view) {
        state.SkipWithError("the scene or its camera did not load");
        return;
    }
    CameraMgr::instance->setCurrentCamera(view);
    timeFrames(state, [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene.update(time);
        glEnable(GL_LIGHTING);
        scene.render();
        glDisable(GL_LIGHTING);
        finishDrawing();
    });
    scene.setRoot(nullptr);
    CameraMgr::instance->clear();
    CameraMgr::instance->setViewport(WIDTH, HEIGHT);
    ShaderMgr::resetStateLocks();
}

void BM_ShowFirstScene(benchmark::State& state, const char* camera, float time)
{
    showFrame(state, "demo.scene", camera, time);
}

void BM_ShowPerPixel(benchmark::State& state, float time)
{
    showFrame(state, "perpixel.scene", "perpixel.view", time);
}

void BM_ShowBumpMap(benchmark::State& state, float time)
{
    showFrame(state, "perpixel_bump.scene", "bumpmap.view", time);
}

} // namespace

BENCHMARK(BM_ShowSceneClear)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowFirstScene, orbit_113, "orbit", 113.0f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowFirstScene, close_120, "close", 120.0f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowFirstScene, close_121_5, "close", 121.5f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowFirstScene, orbit_125, "orbit", 125.0f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPerPixel, t144_5, 144.5f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPerPixel, t146, 146.0f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPerPixel, t147_5, 147.5f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowBumpMap, t148_5, 148.5f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowBumpMap, t150, 150.0f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowBumpMap, t151_5, 151.5f)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
