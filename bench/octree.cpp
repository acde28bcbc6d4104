// The octree's culled draw of a 200k-triangle terrain seen from its corner,
// beside drawing the whole mesh (the floor): most of it lies outside the view.
#include "GLBenchContext.h"

#include "math/Camera.h"
#include "mesh/Mesh.h"
#include "mesh/Octree.h"

#include <cmath>
#include <memory>

namespace {

constexpr int SIDE = 317; // 2 · 316² ≈ 200k triangles

// Builds the terrain once, on first call, outside any timed loop, and hands the same mesh to both
// benchmarks.
Mesh& terrain()
{
    static std::unique_ptr<Mesh> mesh = [] {
        auto made = std::make_unique<Mesh>();
        made->setFlags(MESH_NEW | MESH_NORMALS);
        // Sizes match the loops exactly: 317 × 317 = 100,489 vertices and 2 × 316 × 316 = 199,712
        // triangles.
        made->allocate(SIDE * SIDE, 2 * (SIDE - 1) * (SIDE - 1));
        for (int j = 0; j < SIDE; ++j) {
            for (int i = 0; i < SIDE; ++i) {
                Vertex v;
                v.position[0] = float(i);
                v.position[1] = 4.0f * std::sin(0.05f * float(i)) * std::cos(0.07f * float(j));
                v.position[2] = float(j);
                v.normal[1] = 1.0f;
                made->addVertex(v);
            }
        }
        for (int j = 0; j + 1 < SIDE; ++j) {
            for (int i = 0; i + 1 < SIDE; ++i) {
                int a = j * SIDE + i;
                // Each grid square, with its lower corner at a = j·SIDE + i, is split into two
                // triangles; at i = j = 0 they are (0, 317, 318) and (0, 318, 1).
                const int corners[2][3] = {{a, a + SIDE, a + SIDE + 1}, {a, a + SIDE + 1, a + 1}};
                for (const auto& c : corners) {
                    Triangle t;
                    for (int k = 0; k < 3; ++k)
                        t.vertexIndex[k] = c[k];
                    made->addTriangle(t);
                }
            }
        }
        // Bounds, face planes and batches are computed only after every vertex and triangle has
        // been added.
        made->computeBounds();
        made->computeFacePlanes();
        made->buildBatches();
        return made;
    }();
    return *mesh;
}

Camera cornerCamera()
{
    Camera camera;
    camera.position = Vector3(-5, 20, -5);
    camera.direction = Vector3(1, -0.5f, 1);
    camera.direction.normalize();
    camera.updateBasis();
    // The terrain spans 316 units in x and z, but the far plane is at 80, so most of it lies
    // beyond the view from this corner.
    camera.setClipPlanes(1.0f, 80.0f);
    camera.setViewport(256, 256);
    camera.applyProjection(true);
    camera.lookAt(true);
    return camera;
}

void BM_OctreeCulledDraw(benchmark::State& state)
{
    if (!haveBenchContext(256, 256)) {
        state.SkipWithError("no GL context");
        return;
    }
    Octree octree;
    octree.build(&terrain(), 50, 10.0f, 6);
    Camera camera = cornerCamera();
    timeFrames(state, [&] {
        octree.draw(camera, true, true);
        // glFinish makes each timed frame wait until the GPU has finished drawing.
        glFinish();
    });
    // These counters are read after timing, so they report the last frame's cull.
    state.counters["drawn_triangles"] = octree.getDrawnTriangles();
    state.counters["visible_leaves"] = octree.getVisibleLeafCount();
}

void BM_WholeMeshDraw(benchmark::State& state)
{
    if (!haveBenchContext(256, 256)) {
        state.SkipWithError("no GL context");
        return;
    }
    Mesh& mesh = terrain();
    // Called only for the setup its calls perform; the returned camera is dropped, so both draws
    // use the same view.
    cornerCamera();
    timeFrames(state, [&] {
        mesh.enableArrays();
        mesh.draw(true);
        mesh.disableArrays();
        glFinish();
    });
    state.counters["drawn_triangles"] = mesh.triangleCount();
}

} // namespace

BENCHMARK(BM_OctreeCulledDraw)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeMeshDraw)->UseRealTime()->Unit(benchmark::kMillisecond);
