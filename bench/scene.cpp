// The scene graph's costs beside their floors:
// - the scene script loader against the bare line reader over the same
//   bytes (the ratio is what the keys, the envelopes and the tree cost);
// - one frame of a scene (update and culled render) against the same draws
//   issued directly in a loop.
#include "GLBenchContext.h"
#include "ScriptFloor.h"
#include "app/Extensions.h"
#include "core/ScriptReader.h"
#include "math/EulerCamera.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "sg/Group.h"
#include "sg/Scene.h"
#include "sg/SceneLoader.h"
#include "sg/mesh/Mesh.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string envelope(float a, float b)
{
    std::ostringstream out;
    out << "\t\t\t{ Envelope\n\t\t\t\t2\n\t\t\t\tKey " << a << " 0 0 0 0 0 0 0 0 0\n\t\t\t\tKey " << b
        << " 10 0 0 0 0 0 0 0 0\n\t\t\t\tBehaviors 2 2\n\t\t\t}\n";
    return out.str();
}

// Groups with keyframers and enable envelopes, a camera, nested children.
Script makeScript(int groups)
{
    std::ostringstream out;
    out << "DefaultLighting {\n\tName \"root\"\n\tCamera {\n\t\tName \"eye\"\n\t\tFOV 60\n\t}\n";
    for (int i = 0; i < groups; ++i) {
        out << "\tGroup {\n\t\tName \"group" << i << "\"\n\t\tForceVisible " << (i % 2 ? "yes" : "no")
            << "\n\t\tPivotPosition 0 1 0\n\t\tKeyframerLW {\n\t\t\tChannel 0\n" << envelope(float(i), float(i + 5))
            << "\t\t\tChannel 3\n" << envelope(0.0f, 6.28f) << "\t\t}\n";
        if (i % 4 == 0)
            out << "\t\tEnable {\n" << envelope(1.0f, -0.5f) << "\t\t}\n";
        out << "\t\tGroup {\n\t\t\tName \"inner" << i << "\"\n\t\t}\n\t}\n";
    }
    out << "}\n";
    return scriptOf(out.str());
}

void BM_SceneScriptLoad(benchmark::State& state)
{
    Script script = makeScript(int(state.range(0)));
    ScriptStream stream(script);
    for (auto _ : state) {
        SceneLoader loader;
        std::unique_ptr<SG::Group> root(loader.parse(stream.fromStart()));
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        CameraMgr::instance->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * script.lines);
}

// The floor: the same bytes through the line reader alone.
void BM_SceneScriptReadLines(benchmark::State& state)
{
    readLinesFloor(state, makeScript(int(state.range(0))));
}

BENCHMARK(BM_SceneScriptLoad)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneScriptReadLines)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- one frame ---------------------------------------------------------

// A small cube of 12 triangles.
std::unique_ptr<::Mesh> cube()
{
    auto mesh = std::make_unique<::Mesh>();
    mesh->allocate(8, 12);
    for (int i = 0; i < 8; ++i) {
        Vertex v;
        v.position[0] = i & 1 ? 0.5f : -0.5f;
        v.position[1] = i & 2 ? 0.5f : -0.5f;
        v.position[2] = i & 4 ? 0.5f : -0.5f;
        v.normal[0] = v.position[0];
        v.normal[1] = v.position[1];
        v.normal[2] = v.position[2];
        mesh->addVertex(v);
    }
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        for (int t = 0; t < 2; ++t) {
            Triangle triangle;
            triangle.vertexIndex[0] = f[0];
            triangle.vertexIndex[1] = f[1 + t];
            triangle.vertexIndex[2] = f[2 + t];
            mesh->addTriangle(triangle);
        }
    }
    mesh->computeBounds();
    mesh->computeFacePlanes();
    mesh->buildBatches();
    return mesh;
}

const int GRID = 10; // 10 × 10 × 10 mesh nodes

// 1,000 keyframed mesh nodes under a DefaultLighting root with one light,
// all of them in view.
struct Stage {
    std::unique_ptr<::Mesh> mesh = cube();
    SG::Scene scene;
    EulerCamera camera;
    Stage()
    {
        std::ostringstream out;
        out << "DefaultLighting {\n\tDirectionalLight {\n\t}\n";
        for (int i = 0; i < GRID * GRID * GRID; ++i)
            out << "\tGroup {\n\t\tKeyframerLW {\n\t\t\tChannel 0\n" << envelope(float(i % GRID) * 2 - 10, 0)
                << "\t\t\tChannel 1\n" << envelope(float(i / GRID % GRID) * 2 - 10, 1)
                << "\t\t\tChannel 2\n" << envelope(float(i / GRID / GRID) * 2, 2) << "\t\t}\n\t}\n";
        out << "}\n";
        std::istringstream in(out.str());
        SceneLoader loader;
        scene.setRoot(loader.parse(in));
        // Each group holds one mesh node.
        for (ListNode* n = scene.getRoot()->children.first; n; n = n->next) {
            SG::Group* group = static_cast<SG::Group*>(n->value);
            if (group->getNodeType() != SG::NODE_GROUP)
                continue;
            SG::Mesh* node = new SG::Mesh;
            node->setMesh(mesh.get());
            group->addChild(node);
        }
        camera.setFov(60.0f);
        camera.setClipPlanes(1.0f, 100.0f);
        camera.setPosition(Vector3(0, 0, -30));
        camera.setViewport(256, 256);
    }
};

void BM_SceneFrame(benchmark::State& state)
{
    if (!haveBenchContext(256, 256)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Stage stage;
    glEnable(GL_LIGHTING);
    float t = 0.0f;
    timeFrames(state, [&] {
        stage.scene.update(t += 0.01f);
        stage.camera.applyProjection(true);
        stage.camera.applyView();
        stage.scene.render(&stage.camera);
        glFinish();
    });
    glDisable(GL_LIGHTING);
    state.SetItemsProcessed(state.iterations() * GRID * GRID * GRID);
}

// The floor: the same draws straight from a loop. The DefaultLighting root
// draws a plain mesh node in both of its passes, so each mesh goes twice.
void BM_SceneFrameDirectDraws(benchmark::State& state)
{
    if (!haveBenchContext(256, 256)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Stage stage;
    stage.scene.update(0.0f);
    std::vector<Matrix4> places;
    for (ListNode* n = stage.scene.getRoot()->children.first; n; n = n->next) {
        SG::Group* group = static_cast<SG::Group*>(n->value);
        if (group->getNodeType() == SG::NODE_GROUP)
            places.push_back(group->worldMatrix.transposed());
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    timeFrames(state, [&] {
        stage.camera.applyProjection(true);
        stage.camera.applyView();
        for (int pass = 0; pass < 2; ++pass) {
            for (const Matrix4& place : places) {
                glPushMatrix();
                glMultMatrixf(place.m);
                glColor3f(1.0f, 1.0f, 1.0f);
                stage.mesh->enableArrays();
                stage.mesh->draw(true);
                stage.mesh->disableArrays();
                glPopMatrix();
            }
        }
        glFinish();
    });
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    state.SetItemsProcessed(state.iterations() * GRID * GRID * GRID);
}

BENCHMARK(BM_SceneFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrameDirectDraws)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- counts a script gives ---------------------------------------------

// One node of a script that draws the small cube, drawn on its own: the
// figure of a large count is read beside the same node with a count of one.
struct CountStage {
    SG::Group* node = nullptr;
    std::unique_ptr<SG::Group> root;
    explicit CountStage(const std::string& block)
    {
        MeshMgr::instance->clear();
        MeshMgr::instance->meshes.pushBack(cube().release());
        static_cast<::Mesh*>(MeshMgr::instance->meshes.first->value)->setName("bench_cube.msh");
        std::istringstream in("DefaultLighting {\nMesh {\nName \"tile\"\nObject \"bench_cube.msh\"\n}\n" + block + "}\n");
        SceneLoader loader;
        root.reset(loader.parse(in));
        node = root ? root->find("counted") : nullptr;
        if (root)
            root->update(0.0f);
    }
    ~CountStage()
    {
        root.reset();
        MeshMgr::instance->clear();
        CameraMgr::instance->clear();
    }
};

void drawCounted(benchmark::State& state, const std::string& block)
{
    if (!haveBenchContext(256, 256)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    CountStage stage(block);
    if (!stage.node) {
        state.SkipWithError("the script did not load");
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8, 8, -8, 8, -8, 8);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    timeFrames(state, [&] {
        stage.node->draw();
        finishDrawing();
    });
}

// An Array whose Count has an empty axis draws no copy: 0 16000 16000
// beside the single copy of 1 1 1.
void BM_ArrayDrawOfCount(benchmark::State& state)
{
    const char* counts[] = {"1 1 1", "0 16000 16000"};
    drawCounted(state, std::string("Array {\nName \"counted\"\nCloneNode \"tile\"\nCount ") +
                           counts[state.range(0)] + "\n}\n");
}

// Glow shells: a million asked for beside one.
void BM_GlowShellsDraw(benchmark::State& state)
{
    drawCounted(state, "Mesh {\nName \"counted\"\nGlowShells " + std::to_string(state.range(0)) +
                           "\nObject \"bench_cube.msh\"\n}\n");
}

BENCHMARK(BM_ArrayDrawOfCount)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlowShellsDraw)->Arg(1)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
