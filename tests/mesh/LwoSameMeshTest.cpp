// The meshes that LightWave objects convert into, every stream of them,
// against digests taken from the reader before it was reworked: the show's
// crate, the bench's grid and an object with every kind of map under each
// projection.
#include "mesh/LwoLoader.h"
#include "mesh/Mesh.h"
#include "mesh/MeshBatch.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tools/ShowFolders.h"
#include "lwo/SampleObjects.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <functional>

namespace {

// FNV-1a over the bytes.
class Digest {
public:
    void bytes(const void* data, std::size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ p[i]) * 0x100000001B3ull;
    }
    template <class T>
    void of(const T& v)
    {
        bytes(&v, sizeof v);
    }
    void text(const std::string& s)
    {
        of(s.size());
        bytes(s.data(), s.size());
    }
    std::string hex() const
    {
        char out[20];
        std::snprintf(out, sizeof out, "%016" PRIx64, value);
        return out;
    }

private:
    uint64_t value = 0xCBF29CE484222325ull;
};

// Flags, vertices, the present sets, triangles with their shaders' names,
// bounds, batches and the conversion's log.
std::string meshDigest(Mesh& mesh, const std::string& log)
{
    mesh.buildBatches();
    Digest d;
    d.of(mesh.getFlags());
    d.of(mesh.vertexCount());
    d.bytes(mesh.vertices.data(), sizeof(Vertex) * std::size_t(mesh.vertexCount()));
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        if (mesh.hasFlag(uint16_t(MESH_TEXCOORDS0 << s)))
            d.bytes(mesh.texCoords[s].data(), sizeof(TexCoord) * std::size_t(mesh.vertexCount()));
    }
    d.of(mesh.triangleCount());
    for (int t = 0; t < mesh.triangleCount(); ++t) {
        const Triangle& triangle = mesh.triangles[t];
        d.bytes(triangle.vertexIndex, sizeof triangle.vertexIndex);
        d.of(triangle.plane.a);
        d.of(triangle.plane.b);
        d.of(triangle.plane.c);
        d.of(triangle.plane.d);
        d.text(triangle.getShader() ? triangle.getShader()->getName() : std::string());
    }
    d.of(mesh.boundsMin);
    d.of(mesh.boundsMax);
    for (int b = 0; b < mesh.batchCount(); ++b) {
        const MeshBatch* batch = mesh.batch(b);
        d.text(batch->getShader() ? batch->getShader()->getName() : std::string());
        d.of(batch->count);
        d.bytes(batch->indices, sizeof(uint32_t) * std::size_t(batch->count));
    }
    d.text(log);
    return d.hex();
}

struct Case {
    std::string name;
    std::function<std::string()> bytes;
    const char* fromMemory; // digest of the buffer load (with projections)
    const char* fromFile;   // digest of the file load
};

std::string feature(uint16_t projection, uint16_t axis)
{
    return lwo::featureObject(projection, axis);
}

class LwoSameMeshTest : public ::testing::Test {
protected:
    void TearDown() override { ShaderMgr::instance->clear(); }

    std::string convert(const std::string& bytes, bool fromFile)
    {
        std::string digest = "not loaded";
        {
            LwoLoader loader;
            Mesh mesh;
            LogCapture log;
            bool loaded = fromFile ? loader.loadFromFile(dir.write("object.lwo", bytes), &mesh)
                                   : loader.loadFromMemory(bytes.data(), bytes.size(), &mesh);
            std::string text = log.text();
            // The file's path differs from run to run; the log names it.
            for (std::size_t at; (at = text.find(dir.path())) != std::string::npos;)
                text.erase(at, dir.path().size());
            if (loaded)
                digest = meshDigest(mesh, text);
        }
        ShaderMgr::instance->clear();
        return digest;
    }
    TempDir dir;
};

} // namespace

TEST_F(LwoSameMeshTest, ConvertedMeshesKeepEveryStream)
{
    const Case cases[] = {
        { "crate", [] { return readWholeFile(showFolder() + "/data/obj/crate.lwo"); }, "08878735d51d116b", "08878735d51d116b" },
        { "grid 224", [] { return lwo::gridObject(224); }, "1440a3a104b62634", "1440a3a104b62634" },
        { "grid 17", [] { return lwo::gridObject(17); }, "03c1a650c19a57ba", "03c1a650c19a57ba" },
        { "mixed", [] { return lwo::mixedObject(); }, "0aa67637ffed0ee7", "14d4a68505269912" },
        { "maps", [] { return feature(0, 0); }, "491d36ca8ad7f19b", "c3366a5076263489" },
        { "planar x", [] { return feature(1, 1); }, "a71782f1994a7ecc", "a71782f1994a7ecc" },
        { "planar y", [] { return feature(1, 2); }, "d3418fcabe019d4d", "d3418fcabe019d4d" },
        { "planar z", [] { return feature(1, 3); }, "07e64cae196114ac", "07e64cae196114ac" },
        { "cubic", [] { return feature(2, 0); }, "07e64cae196114ac", "07e64cae196114ac" },
        { "cylinder x", [] { return feature(3, 1); }, "98aa20d97ea0f462", "98aa20d97ea0f462" },
        { "cylinder y", [] { return feature(3, 2); }, "1f93c60cf82fd2bf", "1f93c60cf82fd2bf" },
        { "cylinder z", [] { return feature(3, 3); }, "243b51a006d2bbce", "243b51a006d2bbce" },
        { "sphere x", [] { return feature(4, 1); }, "fe1ee5bd837a365c", "fe1ee5bd837a365c" },
        { "sphere y", [] { return feature(4, 2); }, "7c5a39141d9fbc0b", "7c5a39141d9fbc0b" },
        { "sphere z", [] { return feature(4, 3); }, "089ded559b372abd", "089ded559b372abd" },
    };
    for (const Case& c : cases) {
        const std::string bytes = c.bytes();
        ASSERT_FALSE(bytes.empty()) << c.name;
        EXPECT_EQ(convert(bytes, false), c.fromMemory) << c.name << " from memory";
        EXPECT_EQ(convert(bytes, true), c.fromFile) << c.name << " from a file";
    }
}
