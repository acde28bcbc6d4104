// The DefaultLighting root's frame with its shadow map (a depth pass from the
// spot light, the two passes, the projection pass) and with its two plain
// passes, beside the floor: the same meshes drawn once each from a loop, with
// no lighting passes. About 20,000 triangles in view, two lights.
#include "GLBenchContext.h"
#include "math/EulerCamera.h"
#include "mesh/Mesh.h"
#include "render/DepthMap.h"
#include "render/PixelFormat.h"
#include "sg/Scene.h"
#include "sg/lighting/DefaultLighting.h"
#include "sg/lighting/DirectionalLight.h"
#include "sg/lighting/SpotLight.h"
#include "sg/mesh/Mesh.h"
#include "sg/shadows/ShadowMap.h"
#include "shapes/BoxMesh.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int SIDE = 256;

// Holds one run's scene: two meshes placed 17 times under the root with a spot and a directional
// light. The depth map is a raw pointer that the destructor deletes; the two meshes are freed by
// their unique_ptrs.
struct Stage {
    std::unique_ptr<::Mesh> floor = std::make_unique<::Mesh>();
    std::unique_ptr<::Mesh> block = std::make_unique<::Mesh>();
    DepthMap* depth = new DepthMap(GL_DEPTH_COMPONENT24);
    SG::Scene scene;
    SG::DefaultLighting* root = new SG::DefaultLighting;
    // Parallel to places: meshes[i] is put at places[i] once the scene has been updated.
    std::vector<SG::Mesh*> meshes;
    std::vector<Vector3> places;
    EulerCamera camera;
    // Summed in addMesh: 19,200 for the floor plus 16 × 48 for the blocks gives 19,968. It is
    // reported as the "triangles" counter.
    int triangles = 0;

    explicit Stage(bool shadows)
    {
        // 6 × 40² × 2 = 19,200 triangles of floor slab, 16 blocks of 48.
        const float floorLo[3] = {-12, -0.5f, -12}, floorHi[3] = {12, 0, 12};
        const float blockLo[3] = {-0.5f, -0.5f, -0.5f}, blockHi[3] = {0.5f, 0.5f, 0.5f};
        buildBox(*floor, floorLo, floorHi, MESH_NEW | MESH_NORMALS, 40);
        floor->buildBatches();
        buildBox(*block, blockLo, blockHi, MESH_NEW | MESH_NORMALS, 2);
        block->buildBatches();
        depth->setName("bench shadow");
        // The depth map is sized SIDE by SIDE, the same as the bench context and the camera
        // viewport.
        depth->allocate(SIDE, SIDE, PF_DEPTH_COMPONENT);

        SG::SpotLight* spot = new SG::SpotLight;
        spot->setName("spot");
        spot->setCutoff(40.0f);
        spot->setLength(60.0f);
        root->addChild(spot);
        root->addChild(new SG::DirectionalLight);
        addMesh(floor.get(), Vector3(0, 0, 0));
        // The blocks form a 4 by 4 grid 3 apart, centred on the origin. For example, i = 5 gives x
        // = 1·3 − 4.5 = −1.5 and z = 1·3 − 4.5 = −1.5.
        for (int i = 0; i < 16; ++i)
            addMesh(block.get(), Vector3(float(i % 4) * 3 - 4.5f, 1.5f, float(i / 4) * 3 - 4.5f));
        if (shadows) {
            root->setShadows(true);
            // The caster is found by name, so this string must match the name given to the spot
            // above.
            root->setShadowCaster("spot");
            root->setShadowImage(Ref(depth));
        }
        scene.setRoot(root);
        // No keyframers: the places are set after the update, which the
        // frames do not repeat.
        scene.update(0.0f);
        // Each node gets a pure translation. Its world bounding sphere is moved to the same place
        // and keeps the mesh's own radius.
        for (size_t i = 0; i < meshes.size(); ++i) {
            const Vector3& at = places[i];
            meshes[i]->worldPosition = at;
            meshes[i]->worldMatrix.makeTranslation(at.x, at.y, at.z, 1.0f);
            meshes[i]->worldBoundingSphere.set(at, meshes[i]->boundingSphere.radius);
        }
        // The spot points straight down: its +Z along world −Y.
        Matrix4 down;
        // A quarter turn about X, with the angle given in radians.
        down.makeRotationX(-1.5707964f);
        spot->setWorldRotation(down);
        // The world position, the local position and the direction are all set by hand, just as
        // the meshes' transforms are.
        spot->worldPosition = Vector3(0, 15, 0);
        spot->setPosition(spot->worldPosition);
        spot->direction = Vector3(0, -1, 0);
        camera.setFov(60.0f);
        camera.setClipPlanes(1.0f, 100.0f);
        camera.setPosition(Vector3(0, 14, -16));
        camera.setViewport(SIDE, SIDE);
    }
    ~Stage()
    {
        // The root is detached before the depth map it may hold through setShadowImage is deleted.
        scene.setRoot(nullptr);
        delete depth;
    }
    // Every node shares the one ::Mesh it is given and only adds a place for it. The triangle
    // count grows by that mesh's count on every call, including repeats.
    void addMesh(::Mesh* mesh, const Vector3& at)
    {
        SG::Mesh* node = new SG::Mesh;
        node->setMesh(mesh);
        root->addChild(node);
        meshes.push_back(node);
        places.push_back(at);
        triangles += mesh->triangleCount();
    }
};

void runFrames(benchmark::State& state, bool shadows)
{
    // The context is checked before a Stage is built, because building one allocates the depth map
    // and the meshes' batches.
    if (!haveBenchContext(SIDE, SIDE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Stage stage(shadows);
    // Lighting is enabled only around the timed frames and is disabled before the counter is set.
    glEnable(GL_LIGHTING);
    timeFrames(state, [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stage.camera.applyProjection(true);
        stage.camera.applyView();
        stage.scene.render(&stage.camera);
        finishDrawing();
    });
    glDisable(GL_LIGHTING);
    state.counters["triangles"] = stage.triangles;
}

void BM_DefaultLightingShadowMap(benchmark::State& state)
{
    runFrames(state, true);
}

void BM_DefaultLightingPlainPasses(benchmark::State& state)
{
    runFrames(state, false);
}

// The floor: the same meshes drawn once each in their places, lit, from a loop.
void BM_SameMeshesDrawnDirectly(benchmark::State& state)
{
    if (!haveBenchContext(SIDE, SIDE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Stage stage(false);
    glEnable(GL_LIGHTING);
    // Only light 0 is switched on. The scene's lights are never rendered in this loop, so light 0
    // is what lights the meshes.
    glEnable(GL_LIGHT0);
    timeFrames(state, [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stage.camera.applyProjection(true);
        stage.camera.applyView();
        for (SG::Mesh* node : stage.meshes) {
            // Every pushWorldMatrix is paired with the glPopMatrix below, so the view matrix is
            // the same for each mesh.
            node->pushWorldMatrix();
            ::Mesh* mesh = node->getMesh();
            mesh->enableArrays();
            mesh->draw(true);
            mesh->disableArrays();
            glPopMatrix();
        }
        finishDrawing();
    });
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    state.counters["triangles"] = stage.triangles;
}

BENCHMARK(BM_DefaultLightingShadowMap)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultLightingPlainPasses)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameMeshesDrawnDirectly)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
