// The meshes that LightWave objects convert into, every stream of them,
// and the reader's layers, every record of them, against digests taken from
// the reader before it was reworked: the show's crate, the bench's grid and
// an object with every kind of map under each projection.
#include "mesh/LwoLoader.h"
#include "mesh/LwoObject.h"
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
    // Folds each byte in order: XOR it into the state, then multiply by the 64-bit FNV prime,
    // wrapping modulo 2^64. Because of this, the same bytes in a different order give a different
    // digest.
    void bytes(const void* data, std::size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ p[i]) * 0x100000001B3ull;
    }
    // Hashes the raw object representation of v. Digests of structs and numbers therefore depend
    // on the platform's layout and byte order.
    template <class T>
    void of(const T& v)
    {
        bytes(&v, sizeof v);
    }
    void text(const std::string& s)
    {
        // The length goes in before the characters so that split strings stay distinct. For
        // example, "ab" then "c" hashes differently from "a" then "bc", and an empty string still
        // adds its zero length.
        of(s.size());
        bytes(s.data(), s.size());
    }
    std::string hex() const
    {
        // Sixteen hex digits and the terminator fit in 20 characters. The zero padding keeps every
        // digest at sixteen digits.
        char out[20];
        std::snprintf(out, sizeof out, "%016" PRIx64, value);
        return out;
    }

private:
    // This is the FNV offset basis, so every new Digest starts from the same state.
    uint64_t value = 0xCBF29CE484222325ull;
};

// Flags, vertices, the present sets, triangles with their shaders' names,
// bounds, batches and the conversion's log.
std::string meshDigest(Mesh& mesh, const std::string& log)
{
    // Builds the batches first, which changes the mesh, so that batchCount and batch below have
    // something to walk.
    mesh.buildBatches();
    Digest d;
    d.of(mesh.getFlags());
    d.of(mesh.vertexCount());
    d.bytes(mesh.vertices.data(), sizeof(Vertex) * std::size_t(mesh.vertexCount()));
    // Only the coordinate sets whose flag is set are hashed. Set s is tested with MESH_TEXCOORDS0
    // shifted left by s, so set 2 checks MESH_TEXCOORDS0 << 2.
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
        // A triangle without a shader contributes an empty name, which still adds its zero length.
        d.text(triangle.getShader() ? triangle.getShader()->getName() : std::string());
    }
    d.of(mesh.boundsMin);
    d.of(mesh.boundsMax);
    // Batches are hashed in the mesh's order, each as its shader name, its index count and that
    // many indices.
    for (int b = 0; b < mesh.batchCount(); ++b) {
        const MeshBatch* batch = mesh.batch(b);
        d.text(batch->getShader() ? batch->getShader()->getName() : std::string());
        d.of(batch->count);
        d.bytes(batch->indices, sizeof(uint32_t) * std::size_t(batch->count));
    }
    // The captured log goes in last, so a changed or extra message changes the digest even when
    // the geometry is the same.
    d.text(log);
    return d.hex();
}

struct Case {
    std::string name;
    std::function<std::string()> bytes;
    const char* fromMemory; // digest of the buffer load (with projections)
    const char* fromFile;   // digest of the file load (without)
};

// Records the map's type, dimension, name and count, then its point, value and polygon arrays as
// raw bytes. An empty array adds nothing, but the count is still recorded.
void mapDigest(Digest& d, const LwoVMap& map)
{
    d.of(map.type);
    d.of(map.dimension);
    d.text(map.name);
    d.of(map.count());
    d.bytes(map.points.data(), sizeof(uint32_t) * map.points.size());
    d.bytes(map.values.data(), sizeof(float) * map.values.size());
    d.bytes(map.polygons.data(), sizeof(uint32_t) * map.polygons.size());
}

// Every layer of the chain: points, normals, bounds, maps, and per polygon
// in list order its corners with their links, plane, surface, tags and
// sequence; the object's surfaces with the map names their blocks hold.
std::string chainDigest(const LwoLayer* chain)
{
    Digest d;
    // Follows next from the head until it reaches null, hashing the layers in chain order.
    for (const LwoLayer* l = chain; l; l = l->next) {
        d.text(l->name);
        d.of(l->number);
        d.of(l->flags);
        d.of(l->pivot);
        d.of(l->parent);
        d.of(l->pointCount());
        d.bytes(l->positions.data(), sizeof(float) * l->positions.size());
        d.bytes(l->normals.data(), sizeof(float) * l->normals.size());
        d.of(l->boundsMin);
        d.of(l->boundsMax);
        // The per-point maps come first, then the per-polygon ones, each list prefixed by its size
        // so that moving a map between them shows.
        for (const std::vector<LwoVMap*>* maps : { &l->vmaps, &l->vmads }) {
            d.of(maps->size());
            for (const LwoVMap* map : *maps)
                mapDigest(d, *map);
        }
        // An absent link is written as "-" in place of a name.
        for (const LwoVMap* link : { l->txuv, l->rgb, l->rgba })
            d.text(link ? link->name : std::string("-"));
        // The list once triangulated: each triangle of a fan, each smaller polygon.
        d.of(l->triangulatedCount);
        for (const LwoPolygon& polygon : l->polygons) {
            // Each of the polygon's fanLength triangles covers fanStep corners. With a step of 3,
            // triangle 1 hashes corners 3 to 5, each with its link.
            for (uint32_t t = 0; t < polygon.fanLength(); ++t) {
                d.of(polygon.fanStep());
                for (uint32_t c = t * polygon.fanStep(); c < (t + 1) * polygon.fanStep(); ++c) {
                    d.of(l->cornersOf(polygon)[c]);
                    d.of(l->linkOf(polygon, c));
                }
                const LwoVMap* vmad = l->vmadOf(polygon);
                d.text(vmad ? vmad->name : std::string("-"));
                d.of(polygon.normal);
                d.of(polygon.d);
                d.of(int(polygon.part));
                d.of(int(polygon.smoothingGroup));
                d.of(polygon.surface);
                d.of(polygon.surfaceTag);
                // Adding t gives each triangle of a fan its own sequence number after the
                // polygon's own.
                d.of(int(polygon.sequence + int(t)));
            }
        }
    }
    // The chain must not be null. The object is reached through the first layer, and its tags and
    // surfaces are hashed once after all the layers.
    const LwoObject& object = *chain->object;
    d.of(object.layerCount);
    for (const std::string& tag : object.tags)
        d.text(tag);
    // Each surface contributes its name, then each image map's channel, projection and map name in
    // block order.
    for (const LwoSurface* surface : object.surfaces) {
        d.text(surface->name);
        for (const LwoImageMap& map : surface->imageMaps) {
            d.of(map.channel);
            d.of(map.projection);
            d.text(map.vmapName);
        }
    }
    return d.hex();
}

// A hexagon that holds point 0 twice, both corners with entries of their
// own, beside a triangle and a segment that share its points.
std::string repeatedCornersObject()
{
    // The object is built with the sample writer: one tag, one layer and six points.
    lwo::LwoWriter w;
    w.tags({ "Seams" });
    w.layer(0);
    w.points({ { 0, 0, 0 }, { 2, 0, 0 }, { 3, 1, 0.5f }, { 1, 3, 0 }, { -1, 1, 1 }, { 0, -2, 2 } });
    // The per-point UV map covers only points 0, 1 and 3.
    w.vmap("TXUV", 2, "uv", { { 0, { 0, 0 } }, { 1, { 1, 0 } }, { 3, { 0.5f, 1 } } });
    // Point 0 has two entries in polygon 0, one for each of its corners there.
    w.vmad("TXUV", 2, "uv", { { 0, 0, { 0.1f, 0.2f } }, { 0, 0, { 0.3f, 0.4f } }, { 2, 0, { 0.5f, 0.6f } },
                              { 0, 1, { 0.7f, 0.8f } }, { 4, 2, { 0.9f, 1.0f } } });
    // Polygon 0 is the hexagon, holding point 0 at corners 0 and 3. Polygon 1 is a triangle
    // through points 1, 0 and 5, and polygon 2 is a segment of points 4 and 3.
    w.polygons({ { 0, 1, 2, 0, 3, 4 }, { 1, 0, 5 }, { 4, 3 } });
    // All three polygons take tag 0, the surface "Seams".
    w.polyTags({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    lwo::Surface seams{ "Seams" };
    lwo::ImageMap map;
    // The surface's single block names the "uv" map.
    map.vmapName = "uv";
    seams.blocks.push_back(map);
    w.surface(seams);
    return w.bytes();
}

struct ChainCase {
    std::string name;
    std::function<std::string()> bytes;
    const char* fromMemory;
    const char* fromFile;
};

std::string feature(uint16_t projection, uint16_t axis)
{
    return lwo::featureObject(projection, axis);
}

class LwoSameMeshTest : public ::testing::Test {
protected:
    // Clears the shader manager so that shaders loaded by one test do not carry into the next.
    void TearDown() override { ShaderMgr::instance->clear(); }

    std::string convert(const std::string& bytes, bool fromFile)
    {
        // Stays "not loaded" when loading fails, so the failure shows as a mismatch in the
        // expectation.
        std::string digest = "not loaded";
        {
            LwoLoader loader;
            Mesh mesh;
            LogCapture log;
            // A file load writes the bytes to the same name in the temporary directory, replacing
            // the previous case's file.
            bool loaded = fromFile ? loader.loadFromFile(dir.write("object.lwo", bytes), &mesh)
                                   : loader.loadFromMemory(bytes.data(), bytes.size(), &mesh);
            std::string text = log.text();
            // The file's path differs from run to run; the log names it.
            for (std::size_t at; (at = text.find(dir.path())) != std::string::npos;)
                text.erase(at, dir.path().size());
            if (loaded)
                digest = meshDigest(mesh, text);
        }
        // The inner scope has already destroyed the mesh, loader and capture. Clearing here means
        // the memory and file conversions of one case never share shaders.
        ShaderMgr::instance->clear();
        return digest;
    }
    // The temporary directory lives as long as the fixture. Its path is what gets removed from
    // logs and layer names.
    TempDir dir;
};

} // namespace

TEST_F(LwoSameMeshTest, ConvertedMeshesKeepEveryStream)
{
    // Each case pairs a source of bytes with two expected digests. When both digests are equal,
    // the buffer and file conversions agree.
    const Case cases[] = {
        { "crate", [] { return readWholeFile(showFolder() + "/data/obj/crate.lwo"); }, "08878735d51d116b", "08878735d51d116b" },
        { "grid 224", [] { return lwo::gridObject(224); }, "1440a3a104b62634", "1440a3a104b62634" },
        { "grid 17", [] { return lwo::gridObject(17); }, "03c1a650c19a57ba", "03c1a650c19a57ba" },
        { "mixed", [] { return lwo::mixedObject(); }, "0aa67637ffed0ee7", "14d4a68505269912" },
        { "maps", [] { return feature(0, 0); }, "491d36ca8ad7f19b", "c3366a5076263489" },
        { "planar x", [] { return feature(1, 1); }, "a71782f1994a7ecc", "1cbbc5df0a55cd0c" },
        { "planar y", [] { return feature(1, 2); }, "d3418fcabe019d4d", "1cbbc5df0a55cd0c" },
        { "planar z", [] { return feature(1, 3); }, "07e64cae196114ac", "1cbbc5df0a55cd0c" },
        { "cubic", [] { return feature(2, 0); }, "07e64cae196114ac", "1cbbc5df0a55cd0c" },
        { "cylinder x", [] { return feature(3, 1); }, "98aa20d97ea0f462", "1cbbc5df0a55cd0c" },
        { "cylinder y", [] { return feature(3, 2); }, "1f93c60cf82fd2bf", "1cbbc5df0a55cd0c" },
        { "cylinder z", [] { return feature(3, 3); }, "243b51a006d2bbce", "1cbbc5df0a55cd0c" },
        { "sphere x", [] { return feature(4, 1); }, "fe1ee5bd837a365c", "1cbbc5df0a55cd0c" },
        { "sphere y", [] { return feature(4, 2); }, "7c5a39141d9fbc0b", "1cbbc5df0a55cd0c" },
        { "sphere z", [] { return feature(4, 3); }, "089ded559b372abd", "1cbbc5df0a55cd0c" },
        // A file makes no projections: each of the above converts as its UV map alone.
        { "UV map, named layer", [] { return feature(5, 0); }, "1cbbc5df0a55cd0c", "1cbbc5df0a55cd0c" },
        { "repeated corners", repeatedCornersObject, "f4b40e2ae85f1228", "7fb9f2d0ce02a33a" },
    };
    // Each case is converted twice: once from memory, then once from a file.
    for (const Case& c : cases) {
        const std::string bytes = c.bytes();
        // An empty sample, such as a show file that could not be read, stops the whole test here.
        ASSERT_FALSE(bytes.empty()) << c.name;
        EXPECT_EQ(convert(bytes, false), c.fromMemory) << c.name << " from memory";
        EXPECT_EQ(convert(bytes, true), c.fromFile) << c.name << " from a file";
    }
}

TEST_F(LwoSameMeshTest, ReadLayersKeepEveryRecord)
{
    // These cases compare the reader's layer chains rather than converted meshes. Only some
    // projections appear.
    const ChainCase cases[] = {
        { "crate", [] { return readWholeFile(showFolder() + "/data/obj/crate.lwo"); }, "8ffaadd4cd8cc793", "8ffaadd4cd8cc793" },
        { "grid 224", [] { return lwo::gridObject(224); }, "6f94102f2c79555a", "963b3c6c1ada4a30" },
        { "grid 17", [] { return lwo::gridObject(17); }, "3c7e27eb5f7440f0", "712ca835ba170ad2" },
        { "mixed", [] { return lwo::mixedObject(); }, "83fbb3a2b284d4a8", "dba5f790a17e69b7" },
        { "maps", [] { return feature(0, 0); }, "760527bc8c3dfd1c", "8fb6c6179bb35076" },
        { "planar x", [] { return feature(1, 1); }, "61048e7adb869b00", "22665e838c742173" },
        { "cubic", [] { return feature(2, 0); }, "7be29ff87ae8bc2b", "8da41a489b4331e3" },
        { "cylinder y", [] { return feature(3, 2); }, "c0deacdd74563a6d", "77deae4575601ea3" },
        { "sphere z", [] { return feature(4, 3); }, "69a439f77f3aea3a", "af810f4cdf385cab" },
        { "repeated corners", repeatedCornersObject, "8ddc34f39d943bfc", "cfa979de16459e7a" },
    };
    for (const ChainCase& c : cases) {
        const std::string bytes = c.bytes();
        ASSERT_FALSE(bytes.empty()) << c.name;
        // The buffer load names its chain "buffered". The chain is freed before the file load of
        // the same bytes.
        LwoLayer* buffered = lwo2LoadBuffer("buffered", bytes.data(), bytes.size());
        ASSERT_TRUE(buffered) << c.name;
        EXPECT_EQ(chainDigest(buffered), c.fromMemory) << c.name << " from memory";
        lwo2Free(buffered);
        // The file's path names its layers; the same path every run.
        LwoLayer* read = lwo2Load(dir.write("object.lwo", bytes));
        ASSERT_TRUE(read) << c.name;
        // Removes the directory prefix from each layer name that starts with it, so only the
        // file-relative part is hashed.
        for (LwoLayer* l = read; l; l = l->next) {
            if (l->name.compare(0, dir.path().size(), dir.path()) == 0)
                l->name.erase(0, dir.path().size());
        }
        EXPECT_EQ(chainDigest(read), c.fromFile) << c.name << " from a file";
        lwo2Free(read);
    }
}
