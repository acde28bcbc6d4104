// Meshes: loading a 100k-triangle "MESH" file beside the bare bzip2 decode
// of the same file; a file whose triangles name thousands of shaders beside
// one that names one; the LightWave reader beside a bare walk over its chunks,
// over a sweep of sizes, and objects of many maps or many polygon chunks in
// few bytes;
// the edge build on 100k and 200k triangles, on fans round one vertex
// beside a plain hash-map build, on edges that a fixed multiplier would
// crowd into few slots beside edges spread at random, and on a file of
// triangles without area beside its plain load; drawing 100k triangles from
// client arrays and from vertex buffers beside bare glDrawElements.
#include "GLBenchContext.h"
#include "lwo/SampleObjects.h"
#include "mesh/EdgeMesh.h"
#include "mesh/LwoLoader.h"
#include "mesh/LwoObject.h"
#include "mesh/MeshBatch.h"
#include "mesh/MshLoader.h"
#include "mesh/ShaderByName.h"
#include "render/ShaderMgr.h"
#include "shapes/AimedEdgeMesh.h"
#include "shapes/PointMesh.h"

#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {
constexpr float PI = 3.14159265f;

// A closed torus of segments × rings quads (2 × segments × rings triangles)
// with normals, colours and one coordinate set, on two shaders.
void fillTorus(Mesh& mesh, int segments, int rings)
{
    mesh.setFlags(MESH_NEW | MESH_NORMALS | MESH_COLOURS | MESH_TEXCOORDS0);
    mesh.allocate(segments * rings, 2 * segments * rings);
    for (int s = 0; s < segments; ++s) {
        for (int r = 0; r < rings; ++r) {
            const float a = 2 * PI * float(s) / float(segments), t = 2 * PI * float(r) / float(rings);
            Vertex v;
            v.position[0] = (1.0f + 0.4f * std::cos(t)) * std::cos(a);
            v.position[1] = 0.4f * std::sin(t);
            v.position[2] = (1.0f + 0.4f * std::cos(t)) * std::sin(a);
            v.normal[0] = std::cos(t) * std::cos(a);
            v.normal[1] = std::sin(t);
            v.normal[2] = std::cos(t) * std::sin(a);
            v.colour[0] = uint8_t(s);
            mesh.addVertex(v, TexCoord{ float(s) / float(segments), float(r) / float(rings) });
        }
    }
    Ref shaders[2] = { findOrAddShader("bench.a"), findOrAddShader("bench.b") };
    auto index = [&](int s, int r) { return (s % segments) * rings + (r % rings); };
    for (int s = 0; s < segments; ++s) {
        for (int r = 0; r < rings; ++r) {
            const int quad[4] = { index(s, r), index(s, r + 1), index(s + 1, r + 1), index(s + 1, r) };
            for (int h = 0; h < 2; ++h) {
                Triangle tri;
                tri.vertexIndex[0] = quad[0];
                tri.vertexIndex[1] = quad[1 + h];
                tri.vertexIndex[2] = quad[2 + h];
                tri.setShader(shaders[s % 2]);
                mesh.addTriangle(tri);
            }
        }
    }
    mesh.computeBounds();
    mesh.computeFacePlanes();
}

std::string compress(const std::string& bytes)
{
    std::string out(bytes.size() + bytes.size() / 100 + 600, '\0');
    unsigned length = unsigned(out.size());
    BZ2_bzBuffToBuffCompress(&out[0], &length, const_cast<char*>(bytes.data()), unsigned(bytes.size()), 9, 0, 0);
    out.resize(length);
    return out;
}

struct MeshFile {
    std::string compressed;
    std::size_t decompressedSize;
};

const MeshFile& meshFile()
{
    static MeshFile file = [] {
        Mesh mesh;
        fillTorus(mesh, 250, 200);
        std::string layout = MshLoader::writeLayout(mesh);
        return MeshFile{ compress(layout), layout.size() };
    }();
    return file;
}

void BM_MeshFileLoad(benchmark::State& state)
{
    const MeshFile& file = meshFile();
    MshLoader loader;
    for (auto _ : state) {
        Mesh mesh;
        bool ok = loader.loadFromMemory(file.compressed.data(), file.compressed.size(), &mesh);
        benchmark::DoNotOptimize(ok);
        if (!ok || mesh.triangleCount() != 100000)
            state.SkipWithError("the mesh file did not load");
    }
    ShaderMgr::instance->clear();
}
BENCHMARK(BM_MeshFileLoad)->Unit(benchmark::kMillisecond);

void BM_MeshFileBareDecode(benchmark::State& state)
{
    const MeshFile& file = meshFile();
    std::vector<char> out(file.decompressedSize);
    for (auto _ : state) {
        unsigned length = unsigned(out.size());
        int result = BZ2_bzBuffToBuffDecompress(out.data(), &length, const_cast<char*>(file.compressed.data()),
            unsigned(file.compressed.size()), 0, 0);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MeshFileBareDecode)->Unit(benchmark::kMillisecond);

// A "MESH" file of one triangle (0, 1, 2) repeated 65,025 times, the
// triangles naming `names` different shaders in turn, every name 6 bytes.
const std::string& manyShadersFile(int names)
{
    static std::map<int, std::string> made;
    auto found = made.find(names);
    if (found != made.end())
        return found->second;
    std::string layout("MESH\x01\x01\x01\x20", 8);
    auto u32 = [&layout](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            layout.push_back(char((v >> (8 * i)) & 0xFF));
    };
    const int triangles = 65025;
    u32(3);
    u32(uint32_t(triangles));
    const float corners[3][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    for (const auto& corner : corners) {
        const float record[6] = { corner[0], corner[1], corner[2], 0, 0, 1 };
        layout.append(reinterpret_cast<const char*>(record), sizeof record);
        layout.append("\xff\xff\xff\xff", 4);
    }
    char name[8];
    for (int t = 0; t < triangles; ++t) {
        u32(0);
        u32(1);
        u32(2);
        u32(6);
        std::snprintf(name, sizeof name, "s%05d", t % names);
        layout.append(name, 6);
    }
    return made.emplace(names, compress(layout)).first->second;
}

// Loading, batching and freeing a mesh of 65,025 triangles whose names are
// 1 (the floor: one shader looked up once), 16,000 or 65,025 different
// shaders: the time per name found stays the same.
void BM_MeshManyShaders(benchmark::State& state)
{
    const std::string& file = manyShadersFile(int(state.range(0)));
    MshLoader loader;
    for (auto _ : state) {
        Mesh* mesh = new Mesh;
        if (!loader.loadFromMemory(file.data(), file.size(), mesh))
            state.SkipWithError("the mesh file did not load");
        mesh->buildBatches();
        if (mesh->batchCount() != int(state.range(0)))
            state.SkipWithError("not one batch per shader");
        delete mesh;
    }
    if (ShaderMgr::instance->shaderCount() != 0)
        state.SkipWithError("the shaders outlived their mesh");
    ShaderMgr::instance->clear();
}
BENCHMARK(BM_MeshManyShaders)->Arg(1)->Arg(16000)->Arg(65025)->Unit(benchmark::kMillisecond);

// The bench object: a grid of side × side quads with a UV map, one surface
// (224: 50k quads, 100k triangles).
const std::string& gridObject(int side)
{
    static std::map<int, std::string> made;
    auto found = made.find(side);
    if (found == made.end())
        found = made.emplace(side, lwo::gridObject(side)).first;
    return found->second;
}

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The counter gives the pages first touched per read.
void readObject(benchmark::State& state, const std::string& bytes)
{
    const long before = minorFaults();
    for (auto _ : state) {
        LwoLayer* chain = lwo2LoadBuffer("buffered", bytes.data(), bytes.size());
        if (!chain)
            state.SkipWithError("the object did not load");
        benchmark::DoNotOptimize(chain);
        lwo2Free(chain);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["page_faults"] = benchmark::Counter(double(minorFaults() - before), benchmark::Counter::kAvgIterations);
}

// The floor: every chunk walked and its big-endian words swapped into a buffer.
void walkChunks(benchmark::State& state, const std::string& bytes)
{
    std::vector<uint32_t> words(bytes.size() / 4 + 1);
    for (auto _ : state) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + 12;
        const uint8_t* end = reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size();
        std::size_t n = 0;
        while (p + 8 <= end) {
            uint32_t length = uint32_t(p[4]) << 24 | uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7];
            const uint8_t* body = p + 8;
            for (uint32_t i = 0; i + 4 <= length; i += 4, ++n) {
                words[n] = uint32_t(body[i]) << 24 | uint32_t(body[i + 1]) << 16 | uint32_t(body[i + 2]) << 8
                    | body[i + 3];
            }
            p = body + length + (length & 1);
        }
        benchmark::DoNotOptimize(words.data());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_LwoRead(benchmark::State& state)
{
    readObject(state, gridObject(224));
}
BENCHMARK(BM_LwoRead)->Unit(benchmark::kMillisecond);

void BM_LwoBareChunks(benchmark::State& state)
{
    walkChunks(state, gridObject(224));
}
BENCHMARK(BM_LwoBareChunks)->Unit(benchmark::kMillisecond);

// The same pair over grid sides of 56 to 896 (16 times the quads of 224):
// time per byte stays flat when the reader is linear.
void BM_LwoReadSize(benchmark::State& state)
{
    readObject(state, gridObject(int(state.range(0))));
}
BENCHMARK(BM_LwoReadSize)->Arg(56)->Arg(112)->Arg(224)->Arg(448)->Arg(896)->Unit(benchmark::kMillisecond);

void BM_LwoBareChunksSize(benchmark::State& state)
{
    walkChunks(state, gridObject(int(state.range(0))));
}
BENCHMARK(BM_LwoBareChunksSize)->Arg(56)->Arg(112)->Arg(224)->Arg(448)->Arg(896)->Unit(benchmark::kMillisecond);

// Objects of many maps in few bytes, read and converted: one surface with n
// image maps naming missing maps beside n per-polygon maps over 4n triangles,
// and n surfaces each naming an empty per-polygon map of its own over 40n
// triangles. Linear: time per byte stays flat.
void convertObject(benchmark::State& state, const std::string& bytes)
{
    LwoLoader loader;
    for (auto _ : state) {
        Mesh mesh;
        bool loaded = loader.loadFromMemory(bytes.data(), bytes.size(), &mesh);
        if (!loaded)
            state.SkipWithError("the object did not load");
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    ShaderMgr::instance->clear();
}

void BM_LwoMissingMaps(benchmark::State& state)
{
    const int n = int(state.range(0));
    convertObject(state, lwo::manyMissingMapsObject(n, n, 4 * n));
}
BENCHMARK(BM_LwoMissingMaps)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_LwoPerPolygonMaps(benchmark::State& state)
{
    const int n = int(state.range(0));
    convertObject(state, lwo::manyPerPolygonMapsObject(n, 40 * n));
}
BENCHMARK(BM_LwoPerPolygonMaps)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

// Objects of many polygon chunks of one triangle each, read: linear, time
// per byte stays flat.
void BM_LwoManyPolygonChunks(benchmark::State& state)
{
    readObject(state, lwo::manyPolygonChunksObject(int(state.range(0))));
}
BENCHMARK(BM_LwoManyPolygonChunks)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Objects of n layers, all but the first empty, beside n / 2 surfaces with a
// projection each, read, and the chunks walked as the floor: only the first
// layer projects, so time per byte stays flat (1260: about 1,260 × 650).
void BM_LwoManyLayers(benchmark::State& state)
{
    const int n = int(state.range(0));
    readObject(state, lwo::manyLayersObject(n, n / 2));
}
BENCHMARK(BM_LwoManyLayers)->Arg(315)->Arg(630)->Arg(1260)->Arg(2520)->Unit(benchmark::kMillisecond);

void BM_LwoBareChunksManyLayers(benchmark::State& state)
{
    const int n = int(state.range(0));
    walkChunks(state, lwo::manyLayersObject(n, n / 2));
}
BENCHMARK(BM_LwoBareChunksManyLayers)->Arg(315)->Arg(630)->Arg(1260)->Arg(2520)->Unit(benchmark::kMillisecond);

// Edges of a torus of the given triangle count (25k to 200k): the time per
// triangle stays the same. Every build writes memory new to the process, as
// the one build of a loaded mesh does (whether the allocator would hand back
// the last build's pages depends on its trimming, not on the build); the
// counter gives the pages first touched per build.
void BM_EdgeBuild(benchmark::State& state)
{
    const int triangles = int(state.range(0));
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EdgeMesh* mesh = new EdgeMesh;
        fillTorus(*mesh, triangles / 400, 200);
        const long before = minorFaults();
        state.ResumeTiming();
        mesh->buildEdges();
        benchmark::DoNotOptimize(mesh->edges.getCount());
        state.PauseTiming();
        faults += minorFaults() - before;
        delete mesh;
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["page_faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    ShaderMgr::instance->clear();
}
BENCHMARK(BM_EdgeBuild)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// A star of n faces (0, i, i + 1) round one vertex, as a cone's tip or a
// sphere's pole of many segments: every edge of the centre shares a vertex.
void fillFan(Mesh& mesh, int faces)
{
    mesh.allocate(faces + 2, faces);
    Vertex centre;
    centre.position[2] = 1.0f;
    mesh.addVertex(centre);
    for (int i = 0; i <= faces; ++i) {
        const float a = 2 * PI * float(i) / float(faces + 1);
        Vertex rim;
        rim.position[0] = std::cos(a);
        rim.position[1] = std::sin(a);
        mesh.addVertex(rim);
    }
    for (int i = 1; i <= faces; ++i) {
        Triangle tri;
        tri.vertexIndex[0] = 0;
        tri.vertexIndex[1] = i;
        tri.vertexIndex[2] = i + 1;
        mesh.addTriangle(tri);
    }
    mesh.computeFacePlanes();
}

// Edges of fans of 12,500 to 100,000 faces: linear, the time per face stays
// the same.
void BM_EdgeBuildFan(benchmark::State& state)
{
    const int faces = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        EdgeMesh* mesh = new EdgeMesh;
        fillFan(*mesh, faces);
        state.ResumeTiming();
        mesh->buildEdges();
        benchmark::DoNotOptimize(mesh->edges.getCount());
        state.PauseTiming();
        delete mesh;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EdgeBuildFan)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor: the same edges, edge triangles and neighbours made plainly, the
// edges found through a standard hash map of vertex pairs, into vectors.
void BM_EdgeBuildFanFloor(benchmark::State& state)
{
    const int faces = int(state.range(0));
    Mesh mesh;
    fillFan(mesh, faces);
    for (auto _ : state) {
        std::vector<Edge> edges;
        std::vector<EdgeTriangle> entries(size_t(mesh.triangleCount()));
        std::unordered_map<uint64_t, int> byPair;
        // The first free one of three slots filled in order, unless the value is there.
        auto putFirstUnset = [](int* slots, int value) {
            int* end = slots + 3;
            int* free = std::find(slots, end, -1);
            if (free != end && std::find(slots, free, value) == free)
                *free = value;
        };
        for (int t = 0; t < mesh.triangleCount(); ++t) {
            const int* corner = mesh.triangles[t].vertexIndex;
            entries[size_t(t)].triangle = &mesh.triangles[t];
            for (int j = 0; j < 3; ++j) {
                const int a = corner[j], b = corner[(j + 1) % 3];
                const uint64_t key = uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
                auto found = byPair.emplace(key, int(edges.size()));
                if (found.second) {
                    Edge edge(int(edges.size()));
                    edge.vertex[0] = a;
                    edge.vertex[1] = b;
                    edges.push_back(edge);
                }
                Edge& edge = edges[size_t(found.first->second)];
                putFirstUnset(entries[size_t(t)].edge, edge.id);
                (edge.triangle[0] < 0 ? edge.triangle[0] : edge.triangle[1]) = t;
            }
        }
        for (int t = 0; t < mesh.triangleCount(); ++t) {
            for (int id : entries[size_t(t)].edge) {
                const Edge& edge = edges[size_t(id)];
                const int other = edge.triangle[0] == t ? edge.triangle[1] : edge.triangle[0];
                if (other >= 0)
                    putFirstUnset(entries[size_t(t)].neighbour, other);
            }
        }
        benchmark::DoNotOptimize(edges.data());
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_EdgeBuildFanFloor)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 60,000 and 120,000 triangles whose first edges a table of a fixed
// multiplier would crowd into its first 1/1024th, beside the floor, as many
// edges spread at random: the edge build alone, on a copy of a mesh made
// once; the counter gives the size of the mesh as a file.
struct EdgePairMesh {
    Mesh mesh;
    std::size_t fileBytes = 0;
};

const EdgePairMesh& edgePairMesh(int faces, bool aimed)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<EdgePairMesh>> made;
    std::unique_ptr<EdgePairMesh>& entry = made[{ faces, aimed }];
    if (!entry) {
        entry.reset(new EdgePairMesh);
        buildEdgePairMesh(entry->mesh, faces, aimed);
        entry->fileBytes = compress(MshLoader::writeLayout(entry->mesh)).size();
    }
    return *entry;
}

void buildPairEdges(benchmark::State& state, bool aimed)
{
    const EdgePairMesh& source = edgePairMesh(int(state.range(0)), aimed);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<EdgeMesh> mesh(new EdgeMesh);
        mesh->allocate(source.mesh.vertexCount(), source.mesh.triangleCount());
        for (int v = 0; v < source.mesh.vertexCount(); ++v)
            mesh->addVertex(source.mesh.vertices[v]);
        for (int t = 0; t < source.mesh.triangleCount(); ++t)
            mesh->addTriangle(source.mesh.triangles[t]);
        state.ResumeTiming();
        mesh->buildEdges();
        benchmark::DoNotOptimize(mesh->edges.getCount());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(source.fileBytes);
}

void BM_EdgeBuildAimed(benchmark::State& state)
{
    buildPairEdges(state, true);
}
BENCHMARK(BM_EdgeBuildAimed)->Arg(60000)->Arg(120000)->Unit(benchmark::kMillisecond);

void BM_EdgeBuildAimedFloor(benchmark::State& state)
{
    buildPairEdges(state, false);
}
BENCHMARK(BM_EdgeBuildAimedFloor)->Arg(60000)->Arg(120000)->Unit(benchmark::kMillisecond);

// A file of three vertices at one point and 4,194,000 triangles on them
// (about 2 KB): loaded as an edge mesh and given one point-light volume,
// beside the floor, the same file loaded as a plain mesh.
const std::string& pointMeshFile()
{
    static const std::string file = [] {
        Mesh mesh;
        buildPointMesh(mesh, 4194000);
        return compress(MshLoader::writeLayout(mesh));
    }();
    return file;
}

void loadPointMesh(benchmark::State& state, bool edges)
{
    const std::string& file = pointMeshFile();
    MshLoader loader;
    for (auto _ : state) {
        std::unique_ptr<Mesh> mesh(edges ? new EdgeMesh : new Mesh);
        bool ok = edges ? loader.loadEdgeMeshFromMemory(file.data(), file.size(), mesh.get())
                        : loader.loadFromMemory(file.data(), file.size(), mesh.get());
        if (!ok)
            state.SkipWithError("the mesh file did not load");
        if (edges)
            static_cast<EdgeMesh&>(*mesh).buildPointLightVolume(Vector3(5, 5, 5), 100.0f);
        benchmark::DoNotOptimize(mesh->triangleCount());
    }
    state.counters["file_bytes"] = double(file.size());
}

void BM_PointMeshEdgeLoad(benchmark::State& state)
{
    loadPointMesh(state, true);
}
BENCHMARK(BM_PointMeshEdgeLoad)->Unit(benchmark::kMillisecond);

void BM_PointMeshPlainLoad(benchmark::State& state)
{
    loadPointMesh(state, false);
}
BENCHMARK(BM_PointMeshPlainLoad)->Unit(benchmark::kMillisecond);

Mesh* drawMesh(bool isStatic)
{
    Mesh* mesh = new Mesh;
    fillTorus(*mesh, 250, 200);
    mesh->buildBatches();
    if (isStatic)
        mesh->setFlags(uint16_t(mesh->getFlags() | MESH_STATIC));
    return mesh;
}

void drawFrame(Mesh& mesh)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mesh.enableArrays();
    mesh.draw(false);
    mesh.disableArrays();
    glFinish();
}

void setUpView()
{
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -1.5, 1.5, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
}

void drawBench(benchmark::State& state, bool isStatic)
{
    if (!haveBenchContext(256, 256)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    setUpView();
    Mesh* mesh = drawMesh(isStatic);
    // The untimed first frame builds the buffers of a static mesh.
    timeFrames(state, [&] { drawFrame(*mesh); });
    delete mesh;
    ShaderMgr::instance->clear();
}

void BM_DrawClientArrays(benchmark::State& state)
{
    drawBench(state, false);
}
BENCHMARK(BM_DrawClientArrays)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DrawBuffers(benchmark::State& state)
{
    drawBench(state, true);
}
BENCHMARK(BM_DrawBuffers)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor: the same positions and indices drawn with one bare glDrawElements.
void BM_DrawBareElements(benchmark::State& state)
{
    if (!haveBenchContext(256, 256)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    setUpView();
    Mesh* mesh = drawMesh(false);
    std::vector<uint32_t> indices;
    for (int t = 0; t < mesh->triangleCount(); ++t)
        indices.insert(indices.end(), mesh->triangles[t].vertexIndex, mesh->triangles[t].vertexIndex + 3);
    timeFrames(state, [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), mesh->vertices.data()->position);
        glEnableClientState(GL_VERTEX_ARRAY);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.data());
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
    });
    delete mesh;
    ShaderMgr::instance->clear();
}
BENCHMARK(BM_DrawBareElements)->UseRealTime()->Unit(benchmark::kMillisecond);
}
