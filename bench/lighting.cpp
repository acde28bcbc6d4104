// The three lighting roots' frames on one scene of about 20,000 triangles and
// two lights, beside the floor: the same scene under a plain group, drawn
// once with no lighting passes. Each root gets two lights of the kind it
// lights with, at the same places: omni-directional fixed-function lights
// for DefaultLighting, point lights for the per-pixel roots, which draw
// through the built show's lighting shaders.
//
// Then the point light's shadow-volume build against the triangle count,
// beside the bare pass over the same triangles' facing to the light.
#include "GLBenchContext.h"
#include "math/Camera.h"
#include "mesh/EdgeMesh.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "render/ImageMgr.h"
#include "render/Ref.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "sg/Group.h"
#include "sg/Scene.h"
#include "sg/SceneLoader.h"
#include "sg/lighting/Light.h"
#include "shapes/BoxMesh.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int SIDE = 256;

enum class Model { Unlit, Default, PerPixel, BumpMap };

// A box in tangent space: each face's two other axes as its texture
// coordinates, so the bump map repeats once per unit.
::Mesh* tangentBox(const std::string& name, const float lo[3], const float hi[3], int cells)
{
    ::Mesh* mesh = new ::Mesh;
    mesh->setName(name);
    buildBox(*mesh, lo, hi, MESH_NEW | MESH_NORMALS | MESH_COLOURS | MESH_TEXCOORDS0, cells);
    for (int i = 0; i < mesh->vertexCount(); ++i) {
        const Vertex& v = mesh->vertices[i];
        const int axis = v.normal[0] != 0.0f ? 0 : v.normal[1] != 0.0f ? 1 : 2;
        mesh->texCoords[0].add(TexCoord{v.position[(axis + 1) % 3], v.position[(axis + 2) % 3]});
    }
    mesh->computeTangents();
    mesh->buildBatches();
    return mesh;
}

std::string constant(int channel, float value)
{
    std::ostringstream out;
    out << "Channel " << channel << "\n{ Envelope\n1\nKey " << value << " 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
    return out.str();
}

std::string placedAt(float x, float y, float z)
{
    return "KeyframerLW {\n" + constant(0, x) + constant(1, y) + constant(2, z) + "}\n";
}

// The root block: the lights, a floor slab of 6 × 40² × 2 = 19,200
// triangles and 16 blocks of 48 on it.
std::string sceneScript(Model model)
{
    const char* head = model == Model::PerPixel ? "PerPixelLighting"
                     : model == Model::BumpMap  ? "PerPixelBumpMapLighting"
                                                : "DefaultLighting";
    const float lamps[2][3] = {{-5, 4, -2}, {5, 4, 3}};
    const char* colours[2] = {"1 0.9 0.8 1", "0.6 0.7 1 1"};
    std::ostringstream out;
    out << head << " {\nName \"bench\"\n";
    for (int i = 0; i < 2; ++i) {
        const float* at = lamps[i];
        if (model == Model::Default)
            out << "SpotLight {\nName \"lamp" << i << "\"\nDiffuse " << colours[i] << '\n';
        else
            out << "PointLight {\nName \"lamp" << i << "\"\nRadius 14 14 14\nSize 0\nColor " << colours[i] << '\n';
        out << placedAt(at[0], at[1], at[2]) << "}\n";
    }
    out << "Mesh {\nType BUMPMAP\nObject \"bench.floor\"\n" << placedAt(0, 0, 0) << "}\n";
    for (int i = 0; i < 16; ++i)
        out << "Mesh {\nType BUMPMAP\nObject \"bench.block\"\n"
            << placedAt(float(i % 4) * 3 - 4.5f, 1.5f, float(i / 4) * 3 - 4.5f) << "}\n";
    out << "}\n";
    return out.str();
}

// The built show's lighting shaders with their maps, loaded once and held,
// since a root gives its shaders back when it goes.
bool haveLightingShaders()
{
    static bool ok = [] {
        const std::string show = std::string(DEMO_BUILD_DIR) + "/show";
        ImageMgr::instance->registerReaders();
        ImageMgr::instance->addSearchPath(show + "/data/art/");
        ShaderLoader loader;
        if (!loader.load(show + "/data/shader/lighting.shader", nullptr))
            return false;
        static std::vector<Ref> held;
        for (const char* name : {"PerPixelPointLightShader", "PerPixelSpotLightShader", "PerPixelBumpMapShader"}) {
            held.push_back(ShaderMgr::instance->findShader(name));
            if (!held.back())
                return false;
        }
        return true;
    }();
    return ok;
}

// The scene under the model's root, seen from above one side of the floor.
struct Stage {
    SG::Scene scene;
    Camera camera;
    int triangles = 0;

    explicit Stage(Model model)
    {
        const float floorLo[3] = {-12, -0.5f, -12}, floorHi[3] = {12, 0, 12};
        const float blockLo[3] = {-0.5f, -0.5f, -0.5f}, blockHi[3] = {0.5f, 0.5f, 0.5f};
        ::Mesh* floor = tangentBox("bench.floor", floorLo, floorHi, 40);
        ::Mesh* block = tangentBox("bench.block", blockLo, blockHi, 2);
        MeshMgr::instance->meshes.pushBack(floor);
        MeshMgr::instance->meshes.pushBack(block);
        triangles = floor->triangleCount() + 16 * block->triangleCount();

        int limit = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &limit);
        SG::Light::resetAllocator(limit);
        std::istringstream in(sceneScript(model));
        SceneLoader loader;
        SG::Group* root = loader.parse(in);
        if (root && model == Model::Unlit) {
            // The same tree under a plain group, which draws each node once.
            SG::Group* plain = new SG::Group;
            while (ListNode* first = root->children.first) {
                SG::Group* child = static_cast<SG::Group*>(first->value);
                root->removeChild(child);
                plain->addChild(child);
            }
            delete root;
            root = plain;
        }
        scene.setRoot(root);

        camera.setFov(60.0f);
        camera.setClipPlanes(1.0f, 100.0f);
        camera.position = Vector3(0, 16, -20);
        camera.direction = Vector3(0, -16, 20);
        CameraMgr::instance->setViewport(SIDE, SIDE);
        CameraMgr::instance->setCurrentCamera(&camera);

        setApplicationGLState();
        lighting = model != Model::Unlit;
    }
    ~Stage()
    {
        scene.setRoot(nullptr);
        CameraMgr::instance->clear();
        MeshMgr::instance->clear();
        ShaderMgr::resetStateLocks();
    }
    // One frame as a lit scene effect draws it.
    void frame()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene.update(0.0f);
        if (lighting)
            glEnable(GL_LIGHTING);
        scene.render();
        glDisable(GL_LIGHTING);
        finishDrawing();
    }

    bool lighting = false;
};

void runFrames(benchmark::State& state, Model model)
{
    if (!haveBenchContext(SIDE, SIDE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    if (!haveLightingShaders()) {
        state.SkipWithError("the built show's lighting shaders did not load");
        return;
    }
    Stage stage(model);
    if (!stage.scene.getRoot()) {
        state.SkipWithError("the scene did not load");
        return;
    }
    // The spot lights take their place from the update before: the untimed
    // first frame gives them theirs.
    timeFrames(state, [&] { stage.frame(); });
    state.counters["triangles"] = stage.triangles;
}

void BM_LightingUnlit(benchmark::State& state)
{
    runFrames(state, Model::Unlit);
}

void BM_LightingDefault(benchmark::State& state)
{
    runFrames(state, Model::Default);
}

void BM_LightingPerPixel(benchmark::State& state)
{
    runFrames(state, Model::PerPixel);
}

void BM_LightingPerPixelBumpMap(benchmark::State& state)
{
    runFrames(state, Model::BumpMap);
}

BENCHMARK(BM_LightingUnlit)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightingDefault)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightingPerPixel)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightingPerPixelBumpMap)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- shadow-volume build -----------------------------------------------

// A box of about the asked number of triangles with its edges, and a point
// light off one corner, so half of the faces are lit. The box's faces are
// separate grids, so its seams are open edges: the build reads only each
// triangle's plane and corners and does the same work.
struct VolumeStage {
    EdgeMesh mesh;
    Vector3 light{3, 3, 3};

    explicit VolumeStage(int triangles)
    {
        const int cells = std::max(1, int(std::lround(std::sqrt(triangles / 12.0))));
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        buildBox(mesh, lo, hi, MESH_NEW | MESH_NORMALS, cells);
        mesh.buildEdges();
    }
};

void BM_ShadowVolumeBuild(benchmark::State& state)
{
    VolumeStage stage(int(state.range(0)));
    for (auto _ : state) {
        stage.mesh.buildPointLightVolume(stage.light, 2048.0f);
        benchmark::DoNotOptimize(stage.mesh.shadowSides.data());
        benchmark::ClobberMemory();
    }
    const int triangles = stage.mesh.triangleCount();
    state.SetComplexityN(triangles);
    state.counters["triangles"] = triangles;
    state.counters["side_points"] = stage.mesh.shadowSides.getCount();
}

// The floor: each triangle's facing to the light, once.
void BM_ShadowVolumeFacing(benchmark::State& state)
{
    VolumeStage stage(int(state.range(0)));
    const int count = stage.mesh.edgeTriangles.getCount();
    for (auto _ : state) {
        int lit = 0;
        for (int i = 0; i < count; ++i) {
            EdgeTriangle& entry = stage.mesh.edgeTriangles[i];
            entry.lit = entry.triangle->plane.distance(stage.light) >= 0.0f;
            lit += entry.lit;
        }
        benchmark::DoNotOptimize(lit);
    }
    const int triangles = stage.mesh.triangleCount();
    state.SetComplexityN(triangles);
    state.counters["triangles"] = triangles;
}

BENCHMARK(BM_ShadowVolumeBuild)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadowVolumeFacing)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace
