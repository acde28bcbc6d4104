/*
 * Tests for reading and writing the mesh file format: a bzip2-compressed layout with a 16-byte
 * header, then vertex records, the texture-coordinate sets and tangents the header's flags name,
 * then triangle records, each followed by its shader name. Helpers build layouts from a cube or
 * from counts, and compress or decompress them. The tests check that MshLoader reads files from
 * disk and from memory alike, and that MshSaver's output round-trips byte for byte. They also
 * check that malformed, truncated or damaged input is refused, and that a failed load leaves the
 * mesh and the ShaderMgr registry unchanged. Other tests bound the peak memory a load may take
 * against the mesh it builds. The fixture clears the shared shader registry after each test and
 * gives each test its own TempDir.
 */
#include "mesh/EdgeMesh.h"
#include "mesh/MeshBatch.h"
#include "mesh/MeshFixtures.h"
#include "mesh/MshLoader.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "support/PeakMemory.h"
#include "support/TempDir.h"
#include "tools/ShowFolders.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace {
// A cube with normals, colours, sets 0 and 1, shader "msh.a" on the first
// half, no shader on the last triangle, "msh.b" on the others.
void fillTexturedCube(Mesh& mesh, uint16_t flags)
{
    // The flags decide which optional streams exist, so the loop below fills set 1 only under
    // MESH_TEXCOORDS1 and tangents only under MESH_TANGENTS.
    mesh.setFlags(flags);
    fillCube(mesh);
    for (int i = 0; i < 8; ++i) {
        // i * 30 runs from 0 to 210, inside uint8_t; normal[1] runs from 0 to 0.875, so each
        // vertex differs from the next.
        mesh.vertices[i].colour[0] = uint8_t(i * 30);
        mesh.vertices[i].normal[1] = float(i) / 8.0f;
        if (mesh.hasFlag(MESH_TEXCOORDS1))
            mesh.texCoords[1][i] = TexCoord{ float(i), -float(i) };
        if (mesh.hasFlag(MESH_TANGENTS))
            mesh.tangents[i].binormal[2] = float(i) * 0.5f;
    }
    Ref a = registeredShader("msh.a"), b = registeredShader("msh.b");
    // Triangles 0–5 get "msh.a", 6–10 get "msh.b" and 11 gets an empty Ref, which gives three
    // shader runs.
    for (int t = 0; t < 12; ++t)
        mesh.triangles[t].setShader(t == 11 ? Ref() : t < 6 ? a : b);
}

std::string layoutOf(uint16_t flags)
{
    Mesh mesh;
    fillTexturedCube(mesh, flags);
    // The uncompressed layout; tests compress it with bzip2 when a loader must read it.
    return MshLoader::writeLayout(mesh);
}

// Writes value little-endian over four existing bytes at `at`, so the string must already hold at
// + 4 bytes.
void putU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// A layout of distinct records in every stream the flags name: vertex v at
// (v, v % 17, v % 5), triangle t on vertices t, t + 1, t + 2 (wrapped) and
// a shader of `nameBytes` letters, "aaa…", "bbb…" or "ccc…" by t % 3.
// Written into a string reserved at its exact size.
std::string variedLayout(uint16_t flags, int vertices, int triangles, uint32_t nameBytes)
{
    bool present[MESH_TEXCOORD_SETS];
    // Bytes per vertex across all streams: 28 for the vertex record, 24 for tangents and 8 for
    // each present set. The table in the first test gives 36 for 0x2011.
    size_t perVertex = 28 + ((flags & MESH_TANGENTS) ? 24 : 0);
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        present[s] = (flags & (MESH_TEXCOORDS0 << s)) != 0;
        perVertex += present[s] ? 8 : 0;
    }
    std::string bytes;
    // Header 16 + vertices × perVertex + triangles × (16 + nameBytes); e.g. 1 vertex of 36 bytes
    // and 2 nameless triangles reserve 84. An exact size means building the layout leaves no spare
    // or freed block behind.
    bytes.reserve(16 + size_t(vertices) * perVertex + size_t(triangles) * (16 + nameBytes));
    // Magic "MESH", two version bytes of 0x01, then the flags copied in the host's byte order.
    bytes.append("MESH\x01\x01", 6);
    bytes.append(reinterpret_cast<const char*>(&flags), 2);
    // Eight zero bytes reserve the vertex count at offset 8 and the triangle count at 12, which
    // putU32 then fills.
    bytes.append(8, '\0');
    putU32(bytes, 8, uint32_t(vertices));
    putU32(bytes, 12, uint32_t(triangles));
    for (int v = 0; v < vertices; ++v) {
        // Six floats (24 bytes) and four colour bytes make the 28-byte vertex record; the first
        // three floats are the position.
        const float record[6] = { float(v), float(v % 17), float(v % 5), 0, 0, 1 };
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        bytes.append("\x10\x20\x30\xff", 4);
    }
    // Sets are stored one after another, all vertices of set 0 before any of set 1, not
    // interleaved per vertex.
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        for (int v = 0; present[s] && v < vertices; ++v) {
            // Vertex 9 of set 1 gets (9/8 + 1, 9 % 3) = (2.125, 0).
            const float uv[2] = { float(v) / 8.0f + float(s), float(v % 3) };
            bytes.append(reinterpret_cast<const char*>(uv), sizeof uv);
        }
    }
    for (int v = 0; (flags & MESH_TANGENTS) && v < vertices; ++v) {
        // Six floats, the 24 bytes each tangent record takes.
        const float space[6] = { 1, 0, float(v % 7), 0, 1, float(v) };
        bytes.append(reinterpret_cast<const char*>(space), sizeof space);
    }
    for (int t = 0; t < triangles; ++t) {
        const size_t at = bytes.size();
        bytes.append(16, '\0');
        // The modulo wraps corners past the last vertex: with 5 vertices, triangle 4 uses 4, 0, 1;
        // with one vertex every corner is 0.
        for (int corner = 0; corner < 3; ++corner)
            putU32(bytes, at + 4 * size_t(corner), uint32_t((t + corner) % vertices));
        // A name length of 0 appends no bytes and leaves the triangle without a shader.
        putU32(bytes, at + 12, nameBytes);
        bytes.append(nameBytes, char('a' + t % 3));
    }
    return bytes;
}

bool loadBuffer(const std::string& compressed, Mesh& mesh)
{
    MshLoader loader;
    // The buffer holds the compressed file; the loader decompresses it itself.
    return loader.loadFromMemory(compressed.data(), compressed.size(), &mesh);
}

class MshFileTest : public ::testing::Test {
protected:
    // The shader registry is a shared singleton, so shaders registered here would otherwise carry
    // into the next test.
    void TearDown() override { ShaderMgr::instance->clear(); }
    TempDir dir;
};
}

TEST_F(MshFileTest, LayoutHoldsThePresentStreamsInOrder)
{
    struct Case {
        uint16_t flags;
        size_t perVertex;
    } cases[] = { { 0x2033, 28 + 16 }, { 0x2011, 28 + 8 }, { 0x2113, 28 + 8 + 24 }, { 0x20F1, 28 + 32 }, { 0x3201, 28 } };
    for (const Case& c : cases) {
        std::string bytes = layoutOf(c.flags);
        // 11 triangles name a 5-byte shader, one names none.
        EXPECT_EQ(bytes.size(), 16 + 8 * c.perVertex + 12 * 16 + 11 * 5) << std::hex << c.flags;
        EXPECT_EQ(bytes.substr(0, 4), "MESH");
        EXPECT_EQ(uint8_t(bytes[4]), 0x01);
        EXPECT_EQ(uint8_t(bytes[5]), 0x01);
        // The flags sit little-endian at bytes 6 and 7.
        EXPECT_EQ(uint16_t(uint8_t(bytes[6]) | uint8_t(bytes[7]) << 8), c.flags);
    }
    // Flags 0x2033: set 0 first, then set 1 (u = i, v = -i).
    std::string bytes = layoutOf(0x2033);
    float set1[2];
    // Skips the header, 8 vertex records and all of set 0, then 3 records into set 1: 16 + 224 +
    // 64 + 24 = 328, vertex 3's (3, -3).
    std::memcpy(set1, bytes.data() + 16 + 8 * 28 + 8 * 8 + 3 * 8, 8);
    EXPECT_EQ(set1[0], 3.0f);
    EXPECT_EQ(set1[1], -3.0f);
}

TEST_F(MshFileTest, WrittenFilesReadBackFromFileAndBuffer)
{
    for (uint16_t flags : { uint16_t(0x2033), uint16_t(0x2113), uint16_t(0x3201) }) {
        Mesh written;
        fillTexturedCube(written, flags);
        const std::string path = dir.file("cube.msh");
        MshSaver saver;
        ASSERT_TRUE(saver.save(path, written));
        for (bool fromFile : { true, false }) {
            Mesh read;
            MshLoader loader;
            std::string file = readWholeFile(path);
            // Both paths parse the same bytes, so any difference between the two results comes
            // from the loader's input handling.
            ASSERT_TRUE(fromFile ? loader.loadFromFile(path, &read) : loader.loadFromMemory(file.data(), file.size(), &read));
            SCOPED_TRACE(fromFile ? "file" : "buffer");
            EXPECT_EQ(read.getFlags(), flags);
            ASSERT_EQ(read.vertexCount(), 8);
            ASSERT_EQ(read.triangleCount(), 12);
            for (int i = 0; i < 8; ++i) {
                // Compares the whole Vertex byte for byte, padding included.
                EXPECT_EQ(std::memcmp(&read.vertices[i], &written.vertices[i], sizeof(Vertex)), 0) << i;
                if (flags & MESH_TEXCOORDS1) {
                    EXPECT_EQ(read.texCoords[0][i].u, written.texCoords[0][i].u);
                    EXPECT_EQ(read.texCoords[1][i].v, written.texCoords[1][i].v);
                }
                if (flags & MESH_TANGENTS) {
                    EXPECT_EQ(read.tangents[i].binormal[2], written.tangents[i].binormal[2]);
                    EXPECT_EQ(read.tangents.getCount(), 0) << "stored in place";
                }
            }
            for (int t = 0; t < 12; ++t) {
                EXPECT_EQ(read.triangles[t].getShader(), written.triangles[t].getShader()) << t;
                // Triangle records hold no plane, so these values are computed at load from the
                // vertices.
                EXPECT_FLOAT_EQ(read.triangles[t].plane.a, written.triangles[t].plane.a) << t;
                EXPECT_FLOAT_EQ(read.triangles[t].plane.d, written.triangles[t].plane.d) << t;
            }
            EXPECT_EQ(read.boundsMin.x, -1.0f);
            EXPECT_EQ(read.boundsMax.z, 1.0f);
            read.buildBatches();
            // Runs of "msh.a", "msh.b" and no shader give three batches; the last holds the
            // nameless triangle 11 alone.
            ASSERT_EQ(read.batchCount(), 3);
            EXPECT_EQ(read.batch(2)->getShader(), nullptr) << "the nameless triangle's own batch";
            EXPECT_EQ(read.batch(2)->count, 3);
        }
    }
}

namespace {
// The file decompressed whole by the library's one-call decode.
std::string decompressWhole(const std::string& file)
{
    // Starts at 64 times the compressed size plus 4 KiB and grows fourfold while bzip2 reports
    // BZ_OUTBUFF_FULL; e.g. a 1000-byte file tries 68,096 and then 272,384 bytes.
    for (size_t capacity = 64 * file.size() + 4096;; capacity *= 4) {
        std::string out(capacity, '\0');
        // In: the room in out. Out: the bytes bzip2 wrote, which resize keeps.
        unsigned length = unsigned(out.size());
        const int result = BZ2_bzBuffToBuffDecompress(&out[0], &length, const_cast<char*>(file.data()),
            unsigned(file.size()), 0, 0);
        if (result == BZ_OK) {
            out.resize(length);
            return out;
        }
        if (result != BZ_OUTBUFF_FULL)
            return std::string();
    }
}

// The layout read plainly from its decompressed bytes, record by record,
// and compared with the mesh loaded from the same file.
void expectMeshOfLayout(const Mesh& mesh, const std::string& bytes)
{
    size_t at = 16;
    auto take = [&](size_t n) {
        const char* p = bytes.data() + at;
        at += n;
        return p;
    };
    auto u32 = [&] {
        uint32_t v;
        std::memcpy(&v, take(4), 4);
        return v;
    };
    uint16_t flags;
    std::memcpy(&flags, bytes.data() + 6, 2);
    ASSERT_EQ(mesh.getFlags(), flags);
    // The counts at 8 and 12 are read next; after them the cursor sits at 16, where vertex records
    // begin.
    at = 8;
    const int vertices = int(u32()), triangles = int(u32());
    ASSERT_EQ(mesh.vertexCount(), vertices);
    ASSERT_EQ(mesh.triangleCount(), triangles);
    // Room for exactly the counts in the arrays the flags name, as an
    // allocation by the counts gives.
    EXPECT_EQ(mesh.vertices.getCapacity(), vertices);
    for (int set = 0; set < MESH_TEXCOORD_SETS; ++set)
        EXPECT_EQ(mesh.texCoords[set].getCapacity(), (flags & (MESH_TEXCOORDS0 << set)) ? vertices : 0) << set;
    EXPECT_EQ(mesh.tangents.getCapacity(), (flags & MESH_TANGENTS) ? vertices : 0);
    EXPECT_EQ(mesh.triangles.getCapacity(), triangles);
    for (int v = 0; v < vertices; ++v)
        ASSERT_EQ(std::memcmp(&mesh.vertices[v], take(28), 28), 0) << "vertex " << v;
    for (int set = 0; set < MESH_TEXCOORD_SETS; ++set) {
        for (int v = 0; (flags & (MESH_TEXCOORDS0 << set)) && v < vertices; ++v)
            ASSERT_EQ(std::memcmp(&mesh.texCoords[set][v], take(8), 8), 0) << "set " << set << " vertex " << v;
    }
    for (int v = 0; (flags & MESH_TANGENTS) && v < vertices; ++v)
        ASSERT_EQ(std::memcmp(&mesh.tangents[v], take(24), 24), 0) << "tangents of " << v;
    for (int t = 0; t < triangles; ++t) {
        ASSERT_EQ(std::memcmp(mesh.triangles[t].vertexIndex, take(12), 12), 0) << "triangle " << t;
        const uint32_t length = u32();
        const Shader* shader = mesh.triangles[t].getShader();
        if (length == 0) {
            ASSERT_EQ(shader, nullptr) << "triangle " << t;
        } else {
            ASSERT_NE(shader, nullptr) << "triangle " << t;
            // take(length) moves the cursor past the name so the next triangle record lines up.
            ASSERT_EQ(shader->getName(), std::string(take(length), length)) << "triangle " << t;
            // The triangle's shader must be the registry's own instance for that name, not a copy.
            ASSERT_EQ(shader, ShaderMgr::instance->findShader(shader->getName()).get()) << "triangle " << t;
        }
    }
}
}

TEST_F(MshFileTest, MeshesHoldWhatTheirWholeDecodedFileHolds)
{
    std::vector<std::string> files;
    for (uint16_t flags : { 0x2001, 0x2033, 0x2113, 0x21F3, 0x3203 })
        files.push_back(bzip2(layoutOf(flags)));
    // Arrays that grow several times on the way to counts of no round size.
    files.push_back(bzip2(variedLayout(0x21F3, 20001, 70001, 7)));
    // Adds every .msh under the show folder's data/obj, so real files are checked alongside the
    // generated ones.
    for (const auto& entry : std::filesystem::directory_iterator(showFolder() + "/data/obj")) {
        if (entry.path().extension() == ".msh")
            files.push_back(readWholeFile(entry.path().string()));
    }
    // Six files are generated, so this needs more than four show files.
    ASSERT_GT(files.size(), 10u) << "the show's meshes";
    for (const std::string& file : files) {
        const std::string bytes = decompressWhole(file);
        ASSERT_GT(bytes.size(), 16u);
        // The same bytes are written to disk so the file path and the buffer path read identical
        // input.
        const std::string path = dir.write("whole.msh", file);
        for (bool fromFile : { true, false }) {
            SCOPED_TRACE(fromFile ? "file" : "buffer");
            Mesh mesh;
            MshLoader loader;
            ASSERT_TRUE(fromFile ? loader.loadFromFile(path, &mesh) : loadBuffer(file, mesh));
            expectMeshOfLayout(mesh, bytes);
        }
        // Clears the shaders this file registered, so the next file's loads register their own.
        ShaderMgr::instance->clear();
    }
}

TEST_F(MshFileTest, WriteReadWriteIsByteIdentical)
{
    Mesh first;
    fillTexturedCube(first, 0x2133);
    MshSaver saver;
    ASSERT_TRUE(saver.save(dir.file("a.msh"), first));
    Mesh second;
    MshLoader loader;
    ASSERT_TRUE(loader.loadFromFile(dir.file("a.msh"), &second));
    ASSERT_TRUE(saver.save(dir.file("b.msh"), second));
    // The saver's output must depend only on what the loader restores, so two saves of one mesh
    // read back from disk are identical.
    EXPECT_EQ(readWholeFile(dir.file("a.msh")), readWholeFile(dir.file("b.msh")));
}

TEST_F(MshFileTest, UnknownShaderNameIsRegisteredEmpty)
{
    std::string bytes = layoutOf(0x2001);
    // Building the layout registered both shaders; clearing the registry makes the loader meet
    // "msh.b" as an unknown name.
    ShaderMgr::instance->clear();
    ASSERT_FALSE(ShaderMgr::instance->findShader("msh.b"));
    Mesh mesh;
    ASSERT_TRUE(loadBuffer(bzip2(bytes), mesh));
    Ref made = ShaderMgr::instance->findShader("msh.b");
    ASSERT_TRUE(made);
    EXPECT_EQ(static_cast<Shader*>(made.get())->states.count, 0);
    // Triangle 6 is the first triangle fillTexturedCube gives "msh.b".
    EXPECT_EQ(mesh.triangles[6].getShader(), made.get());
}

TEST_F(MshFileTest, EdgeMeshGetsItsEdges)
{
    std::string compressed = bzip2(layoutOf(0x2001));
    std::string path = dir.write("edge.msh", compressed);
    for (bool fromFile : { true, false }) {
        EdgeMesh mesh;
        MshLoader loader;
        ASSERT_TRUE(fromFile ? loader.loadEdgeMeshFromFile(path, &mesh)
                             : loader.loadEdgeMeshFromMemory(compressed.data(), compressed.size(), &mesh));
        EXPECT_TRUE(mesh.hasFlag(MESH_EDGES));
        // A closed cube of 12 triangles has 12 × 3 / 2 = 18 edges, each shared by two triangles.
        EXPECT_EQ(mesh.edges.getCount(), 18);
    }
    Mesh plain;
    MshLoader loader;
    // The same file loaded into a plain Mesh through the edge-mesh call is refused.
    EXPECT_FALSE(loader.loadEdgeMeshFromFile(path, &plain)) << "a plain mesh has no edges to build";
}

TEST_F(MshFileTest, MalformedLayoutsAreRefused)
{
    const std::string good = layoutOf(0x2033);
    // Vertex records start at 16 and the sets at 16 + 224 = 240; two sets of 8 bytes per vertex
    // put the first triangle at 240 + 128 = 368.
    const size_t vertices = 16, sets = vertices + 8 * 28, triangles = sets + 8 * 16;
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* log;
    } cases[] = {
        { "magic", [](std::string& b) { b[0] = 'm'; }, "not a MESH file" },
        { "version 0x0100", [](std::string& b) { b[4] = 0x00; }, "not a MESH file" },
        { "version 0x0102", [](std::string& b) { b[4] = 0x02; }, "not a MESH file" },
        { "no vertices", [](std::string& b) { putU32(b, 8, 0); }, "no vertices" },
        { "negative triangles", [](std::string& b) { putU32(b, 12, 0xFFFFFFFFu); }, "no vertices" },
        { "vertex count beyond the data", [](std::string& b) { putU32(b, 8, 0x00100000); }, "counts beyond" },
        { "triangle count beyond the data", [](std::string& b) { putU32(b, 12, 0x00100000); }, "counts beyond" },
        { "more vertices than a mesh may hold", [](std::string& b) { putU32(b, 8, MshLoader::MAX_VERTICES + 1); },
            "more than the largest mesh a file may hold" },
        { "more triangles than a mesh may hold", [](std::string& b) { putU32(b, 12, MshLoader::MAX_TRIANGLES + 1); },
            "more than the largest mesh a file may hold" },
        { "index = vertex count", [=](std::string& b) { putU32(b, triangles + 4, 8); }, "outside the vertices" },
        { "index -1", [=](std::string& b) { putU32(b, triangles, 0xFFFFFFFFu); }, "outside the vertices" },
        { "name of 256 bytes", [=](std::string& b) { putU32(b, triangles + 12, 256); b.insert(triangles + 16, 251, 'x'); },
            "names a shader of 256 bytes: \"Shader names are at most 255 bytes long.\"" },
        { "name beyond the data", [](std::string& b) { putU32(b, b.size() - 4, 200); },
            "end inside the triangles" },
        { "one byte short", [](std::string& b) { b.pop_back(); }, "end inside the triangles" },
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        LogCapture log;
        Mesh mesh;
        EXPECT_FALSE(loadBuffer(bzip2(bytes), mesh)) << c.name;
        // A refused load must leave the mesh with no vertices.
        EXPECT_EQ(mesh.vertexCount(), 0) << c.name << ": refused before anything was read";
        EXPECT_NE(log.text().find(c.log), std::string::npos) << c.name;
    }
    // Every cut of the layout is refused.
    for (size_t length = 0; length < good.size(); ++length) {
        Mesh mesh;
        EXPECT_FALSE(loadBuffer(bzip2(good.substr(0, length)), mesh)) << length;
    }
}

TEST_F(MshFileTest, AFailedLoadLeavesTheMeshAndTheShaderRegistryAsTheyWere)
{
    // The file is read into the mesh as it is decompressed: what a load
    // that fails late has read and registered is taken back. The triangles
    // name "msh.a", held by the registry alone, and "msh.b", which it lacks.
    const std::string good = layoutOf(0x2033);
    // The last triangle is nameless, so its record is the final 16 bytes; its third index sits at
    // lastTriangle + 8.
    const size_t lastTriangle = good.size() - 16;
    std::string noisyTail = good;
    for (int i = 0; i < 200000; ++i)
        noisyTail.push_back(char((i * 7919) >> 3));
    std::string damagedTail = bzip2(noisyTail);
    // Flips a byte near the end of the compressed stream, well past the mesh's own data.
    damagedTail[damagedTail.size() - 20] = char(damagedTail[damagedTail.size() - 20] ^ 0x41);
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        { "one byte short", bzip2(good.substr(0, good.size() - 1)) },
        { "last index outside the vertices", bzip2(good.substr(0, lastTriangle + 8) + "\x08\0\0\0" + good.substr(lastTriangle + 12)) },
        { "damage after the mesh", damagedTail },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool edges : { false, true }) {
            SCOPED_TRACE(edges ? "edge mesh" : "plain mesh");
            ShaderMgr::instance->clear();
            // Before the load the registry holds "msh.a" alone, with one reference.
            Shader* kept = static_cast<Shader*>(registeredShader("msh.a").get());
            ASSERT_EQ(kept->refCount, 1);
            std::unique_ptr<Mesh> mesh(edges ? new EdgeMesh : new Mesh);
            const uint16_t flagsBefore = mesh->getFlags();
            MshLoader loader;
            EXPECT_FALSE(edges ? loader.loadEdgeMeshFromMemory(c.file.data(), c.file.size(), mesh.get())
                               : loadBuffer(c.file, *mesh));
            EXPECT_EQ(mesh->getFlags(), flagsBefore);
            EXPECT_EQ(mesh->vertexCount(), 0);
            EXPECT_EQ(mesh->vertices.getCapacity(), 0);
            EXPECT_EQ(mesh->texCoords[1].getCapacity(), 0);
            EXPECT_EQ(mesh->triangles.getCapacity(), 0);
            // Destroying the mesh drops any shader references it holds, so the checks below see
            // only what the registry itself kept.
            mesh.reset();
            EXPECT_EQ(ShaderMgr::instance->shaderCount(), 1);
            EXPECT_EQ(ShaderMgr::instance->findShader("msh.a").get(), kept);
            // The load must leave no extra reference on "msh.a" and no registered "msh.b".
            EXPECT_EQ(kept->refCount, 1);
        }
    }
}

TEST_F(MshFileTest, ALoadRefusedIntoAMeshThatIsNotEmptyLeavesItAsItWas)
{
    // The file's flags are set before the allocation that refuses the mesh.
    const std::string file = bzip2(layoutOf(0x21F3));
    for (bool edges : { false, true }) {
        SCOPED_TRACE(edges ? "edge mesh" : "plain mesh");
        std::unique_ptr<Mesh> mesh(edges ? new EdgeMesh : new Mesh);
        // Gives the mesh contents of its own before the load is tried.
        mesh->setFlags(0x2001);
        fillCube(*mesh);
        const uint16_t flagsBefore = mesh->getFlags();
        MshLoader loader;
        EXPECT_FALSE(edges ? loader.loadEdgeMeshFromMemory(file.data(), file.size(), mesh.get())
                           : loadBuffer(file, *mesh));
        EXPECT_EQ(mesh->getFlags(), flagsBefore);
        EXPECT_EQ(mesh->vertexCount(), 8);
        EXPECT_EQ(mesh->triangleCount(), 12);
        // No array is left allocated for the sets the file's flags name.
        EXPECT_EQ(mesh->texCoords[1].getCapacity(), 0);
    }
}

namespace {
// Keeps what the loader asked its allocation for.
class AllocationRecord : public Mesh {
public:
    // Records the last counts passed to allocate, then allocates as Mesh does.
    bool allocate(int vertexCount, int triangleCount) override
    {
        vertexRoom = vertexCount;
        triangleRoom = triangleCount;
        return Mesh::allocate(vertexCount, triangleCount);
    }
    int vertexRoom = 0;
    int triangleRoom = 0;
};
}

TEST_F(MshFileTest, TheFirstRoomIsForTheFirstRecordsWhateverTheFileClaims)
{
    // Files that end early; the first arrays are made before any record
    // arrives, so room for a few, and they grow as the records come.
    struct Case {
        const char* name;
        int claimedVertices, claimedTriangles;
        int vertices, triangles; // present
    };
    const Case cases[] = {
        { "a header alone", 16380, 16380, 0, 0 },
        { "a header alone claiming the most", MshLoader::MAX_VERTICES, MshLoader::MAX_TRIANGLES, 0, 0 },
        { "some vertices", 16380, 4097, 3000, 0 },
        { "vertices and some triangles", 5000, 16380, 5000, 3000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At least one record of each kind, so the layout can be built; nameBytes 0 makes each
        // triangle record 16 bytes.
        std::string bytes = variedLayout(0x2011, std::max(c.vertices, 1), std::max(c.triangles, 1), 0);
        // Cuts the layout after the present records: for 0x2011 each vertex takes 36 bytes, as in
        // the first test's table.
        bytes.resize(16 + size_t(c.vertices) * 36 + size_t(c.triangles) * 16);
        putU32(bytes, 8, uint32_t(c.claimedVertices));
        putU32(bytes, 12, uint32_t(c.claimedTriangles));
        AllocationRecord mesh;
        EXPECT_FALSE(loadBuffer(bzip2(bytes), mesh));
        // However large the claimed counts, the recorded room stays between 1 and 4.
        EXPECT_GE(mesh.vertexRoom, 1);
        EXPECT_LE(mesh.vertexRoom, 4);
        EXPECT_GE(mesh.triangleRoom, 1);
        EXPECT_LE(mesh.triangleRoom, 4);
        // After the failed load the vertex array holds no room.
        EXPECT_EQ(mesh.vertices.getCapacity(), 0);
    }
}

TEST_F(MshFileTest, ClaimedCountsSizeNothingThatTheBytesDoNotHold)
{
    // Files claiming the largest mesh, which would take gigabytes, that end
    // after 50,000 records: the arrays grow as records arrive, to four
    // times those read at most.
    std::string vertices = variedLayout(0x21F3, 50000, 1, 0);
    putU32(vertices, 8, uint32_t(MshLoader::MAX_VERTICES));
    putU32(vertices, 12, uint32_t(MshLoader::MAX_TRIANGLES));
    // Drops the single 16-byte triangle record, so the file ends after its 50,000 vertices.
    vertices.resize(vertices.size() - 16);
    std::string triangles = variedLayout(0x2001, 1, 50000, 0);
    // One vertex and 50,000 nameless triangles make a layout of about 781 KiB.
    putU32(triangles, 12, uint32_t(MshLoader::MAX_TRIANGLES));
    for (const std::string& bytes : { vertices, triangles }) {
        const std::string file = bzip2(bytes);
        const long bytesKiB = long(bytes.size() / 1024);
        long growth = peakGrowthKiB([&] {
            Mesh mesh;
            // Aborting on success makes a load that should fail show up in the growth result.
            if (loadBuffer(file, mesh))
                std::abort();
        });
        ASSERT_GE(growth, 0) << "the load did not fail as it should";
        // Allows 4 MiB plus eight times the layout, far below what the claimed counts would take.
        EXPECT_LT(growth, 4 * 1024 + 8 * bytesKiB) << growth << " KiB for " << bytesKiB << " KiB of layout";
    }
}

TEST_F(MshFileTest, DamagedCompressedDataIsRefused)
{
    const std::string compressed = bzip2(layoutOf(0x2011));
    std::string flipped = compressed;
    // Flips bits of one byte in the middle of the compressed stream.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5A);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "cut in half", compressed.substr(0, compressed.size() / 2) },
        { "last byte missing", compressed.substr(0, compressed.size() - 1) },
        { "bit flip", flipped },
        { "not compressed", layoutOf(0x2011) },
        { "empty", std::string() },
    };
    for (const Case& c : cases) {
        Mesh fromBuffer, fromFile;
        EXPECT_FALSE(loadBuffer(c.bytes, fromBuffer)) << c.name;
        MshLoader loader;
        // Each damaged case is also written to disk, so the file path is checked against the same
        // bytes.
        EXPECT_FALSE(loader.loadFromFile(dir.write("bad.msh", c.bytes), &fromFile)) << c.name;
    }
    Mesh none;
    MshLoader loader;
    EXPECT_FALSE(loader.loadFromFile(dir.file("missing.msh"), &none));
    // A null mesh is refused even with valid data.
    EXPECT_FALSE(loader.loadFromMemory(compressed.data(), compressed.size(), nullptr));
}

TEST_F(MshFileTest, BytesAfterTheMeshAreNotKept)
{
    // A valid cube followed by 64 MiB of zeros: the mesh loads, and the
    // zeros are neither kept nor all decompressed.
    std::string bytes = layoutOf(0x2001);
    // Appends 64 MiB of zeros; bzip2 compresses them into the few KiB checked next.
    bytes.resize(bytes.size() + (std::size_t(64) << 20), '\0');
    const std::string padded = bzip2(bytes);
    ASSERT_LT(padded.size(), 4096u);
    std::string path = dir.write("padded.msh", padded);
    for (bool fromFile : { true, false }) {
        SCOPED_TRACE(fromFile ? "file" : "buffer");
        long growth = peakGrowthKiB([&] {
            Mesh mesh;
            MshLoader loader;
            if (!(fromFile ? loader.loadFromFile(path, &mesh) : loadBuffer(padded, mesh)) || mesh.triangleCount() != 12)
                std::abort();
        });
        ASSERT_GE(growth, 0) << "the mesh did not load";
        // The 8 MiB bound is far below the 64 MiB of zeros.
        EXPECT_LT(growth, 8 * 1024) << growth << " KiB";
    }
    // Damage in what follows the mesh is still found.
    std::string tail = layoutOf(0x2001);
    for (int i = 0; i < 200000; ++i)
        tail.push_back(char((i * 7919) >> 3));
    std::string damaged = bzip2(tail);
    damaged[damaged.size() - 20] = char(damaged[damaged.size() - 20] ^ 0x41);
    Mesh mesh;
    EXPECT_FALSE(loadBuffer(damaged, mesh));
    Mesh whole;
    // The undamaged version loads, so the refusal above comes from the flipped byte alone.
    EXPECT_TRUE(loadBuffer(bzip2(tail), whole));
}

TEST_F(MshFileTest, MeshesBeyondSixtyFourMebibytesLoad)
{
    // 2.5 million vertices: 70 MB of vertex records.
    const int vertices = 2500000;
    // Keeps the cube layout's header for its magic, version and flags; the counts are then
    // replaced.
    std::string bytes = layoutOf(0x2001).substr(0, 16);
    putU32(bytes, 8, uint32_t(vertices));
    putU32(bytes, 12, 1);
    // 2,500,000 × 28 = 70,000,000 bytes of zeroed vertex records, more than 64 MiB (67,108,864).
    bytes.resize(16 + std::size_t(vertices) * 28, '\0');
    // One triangle on vertices 0, 1, 2 with a name length of 0.
    bytes.append(std::string("\0\0\0\0\1\0\0\0\2\0\0\0\0\0\0\0", 16));
    Mesh mesh;
    ASSERT_TRUE(loadBuffer(bzip2(bytes), mesh));
    EXPECT_EQ(mesh.vertexCount(), vertices);
    EXPECT_EQ(mesh.triangleCount(), 1);
}

TEST_F(MshFileTest, DegenerateTrianglesCostWhatTheFileHolds)
{
    // One vertex and a million triangles (0, 0, 0): 16 MB in a file of
    // about a hundred bytes. As a plain mesh every triangle is kept; as an
    // edge mesh none of them gets edges or shadow points.
    const int triangles = 1000000;
    // Keeps the header and the first 28-byte vertex record.
    std::string bytes = layoutOf(0x2001).substr(0, 16 + 28);
    putU32(bytes, 8, 1);
    putU32(bytes, 12, uint32_t(triangles));
    // A million zeroed 16-byte records: triangles on vertex 0 three times, each without a name.
    bytes.resize(bytes.size() + std::size_t(triangles) * 16, '\0');
    const std::string file = bzip2(bytes);
    ASSERT_LT(file.size(), 200u);
    // 16,000,044 bytes make 15,625 KiB, so the bound below is 93,750 KiB.
    const long layoutKiB = long(bytes.size() / 1024);
    for (bool edges : { false, true }) {
        SCOPED_TRACE(edges ? "edge mesh" : "plain mesh");
        long growth = peakGrowthKiB([&] {
            std::unique_ptr<Mesh> mesh(edges ? new EdgeMesh : new Mesh);
            MshLoader loader;
            bool ok = edges ? loader.loadEdgeMeshFromMemory(file.data(), file.size(), mesh.get())
                            : loader.loadFromMemory(file.data(), file.size(), mesh.get());
            if (!ok || mesh->triangleCount() != triangles)
                std::abort();
            // An edge mesh must allocate no shadow sides for triangles that have no edges.
            if (edges && static_cast<EdgeMesh*>(mesh.get())->shadowSides.getCapacity() != 0)
                std::abort();
        });
        ASSERT_GE(growth, 0) << "the mesh did not load as it should";
        EXPECT_LT(growth, 6 * layoutKiB) << growth << " KiB for " << layoutKiB << " KiB of layout";
    }
}

TEST_F(MshFileTest, LoadsCostTheirMeshNotTheirFile)
{
    // What a load maps at its height stays within 1.5 times the mesh's own
    // arrays, however much larger the decompressed file is than the mesh.
    if (!peakMemoryIsTheProgramsOwn())
        GTEST_SKIP() << "the sanitizer's allocator sets the height";
    struct Case {
        const char* name;
        int vertices;
        int triangles;
        uint32_t nameBytes;
        std::string bytes;
        std::string file;
    } cases[] = {
        // Coordinates and short names: the file about the size of its mesh.
        { "varied mesh", 40000, 80000, 40, {}, {} },
        // One vertex and long names: 17 MB in a file of a few hundred bytes.
        { "long names", 1, 1 << 16, 255, {}, {} },
    };
    // Every case is made first, at its exact size, and kept: no freed block
    // of the making is left for a load to reuse unseen.
    for (Case& c : cases) {
        c.bytes = variedLayout(0x2011, c.vertices, c.triangles, c.nameBytes);
        c.file = bzip2(c.bytes);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(std::string(c.name) + ".msh", c.file);
        // One more than each count of vertices with one set, and of triangles, in KiB.
        const long arraysKiB = long((size_t(c.vertices) + 1) * (sizeof(Vertex) + sizeof(TexCoord))
            + (size_t(c.triangles) + 1) * sizeof(Triangle)) / 1024;
        for (bool fromFile : { true, false }) {
            SCOPED_TRACE(fromFile ? "file" : "buffer");
            long growth = peakGrowthKiB([&] {
                Mesh mesh;
                MshLoader loader;
                // A batch count of 0 confirms the load itself builds no batches, so their memory
                // is not counted.
                if (!(fromFile ? loader.loadFromFile(path, &mesh) : loadBuffer(c.file, mesh))
                    || mesh.triangleCount() != c.triangles || mesh.batchCount() != 0)
                    std::abort();
            });
            ASSERT_GE(growth, 0) << "the mesh did not load";
            // Records the measured growth in the test's output properties.
            RecordProperty(std::string(c.name) + (fromFile ? " file" : " buffer") + " KiB", int(growth));
            EXPECT_LT(growth, arraysKiB * 3 / 2) << growth << " KiB for " << arraysKiB << " KiB of mesh arrays and "
                                                 << c.bytes.size() / 1024 << " KiB of file";
        }
    }
}
