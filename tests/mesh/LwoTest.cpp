/*
 * Checks the reader that turns object bytes into a chain of LwoLayer (lwo2LoadBuffer, lwo2Load)
 * and the LwoLoader that converts that chain into a Mesh. Every object is built in the test itself
 * with LwoWriter and lwo::Bytes, so each chunk, index width and byte cut is exact. Most tests read
 * one object both ways: through the lwo2 functions into a Chain, which runs lwo2Free on every
 * exit, comparing corners, normals, maps and tags; or through LwoLoader into a Mesh, comparing
 * vertices, triangles, flags and texture sets. Several tests also write the same bytes under the
 * fixture's TempDir, because reading from a buffer and reading from a file differ in projections,
 * layer names and grouping. The last test loads through MeshMgr from a disk search path and from
 * an archive.
 */
#include "mesh/EdgeMesh.h"
#include "mesh/LwoLoader.h"
#include "mesh/LwoObject.h"
#include "mesh/MeshBatch.h"
#include "mesh/MeshFixtures.h"
#include "mesh/MeshMgr.h"
#include "core/DataArchive.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "support/TempDir.h"
#include "lwo/SampleObjects.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {
using lwo::LwoWriter;

// Lets std::unique_ptr free a whole layer chain through lwo2Free. unique_ptr calls a deleter only
// for a non-null pointer, so a refused load, which gives null, needs no cleanup.
struct ChainDeleter {
    void operator()(LwoLayer* chain) const { lwo2Free(chain); }
};
using Chain = std::unique_ptr<LwoLayer, ChainDeleter>;

// The label passed here becomes the first layer's name, which is checked as "buffered". A refused
// object gives an empty Chain, so tests can EXPECT_FALSE on the result.
Chain fromBuffer(const std::string& bytes)
{
    return Chain(lwo2LoadBuffer("buffered", bytes.data(), bytes.size()));
}

// A unit quad in z = 0 (points 0..3 counter-clockwise) on surface "Skin".
LwoWriter quadObject()
{
    LwoWriter w;
    w.tags({ "Skin" });
    w.layer(0);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } });
    w.polygons({ { 0, 1, 2, 3 } });
    // Tag entry {0, 0} puts polygon 0 on tag string 0, "Skin", and the surface chunk of that name
    // then gives both triangles their shader.
    w.polyTags({ { 0, 0 } });
    w.surface({ "Skin" });
    return w;
}

bool convert(const std::string& bytes, Mesh& mesh)
{
    // Returns the loader's success flag; the mesh is filled in place.
    LwoLoader loader;
    return loader.loadFromMemory(bytes.data(), bytes.size(), &mesh);
}

class LwoTest : public ::testing::Test {
protected:
    // ShaderMgr is a process-wide singleton. Clearing it after each test keeps shaders obtained by
    // one test's conversions from carrying into the next.
    void TearDown() override { ShaderMgr::instance->clear(); }
    // A fresh temporary directory for each test, used for objects that must go through lwo2Load or
    // loadFromFile rather than memory.
    TempDir dir;
};
}

TEST_F(LwoTest, QuadBecomesTwoTrianglesWithTheSurfaceShader)
{
    Mesh mesh;
    ASSERT_TRUE(convert(quadObject().bytes(), mesh));
    EXPECT_EQ(mesh.getFlags(), MESH_NORMALS) << "the new-mesh bit is not kept";
    ASSERT_EQ(mesh.vertexCount(), 4);
    ASSERT_EQ(mesh.triangleCount(), 2);
    // The quad fans from corner 0, giving (0,1,2) and then (0,2,3). Both keep the
    // counter-clockwise order, so both faces point along +z.
    const int expected[2][3] = { { 0, 1, 2 }, { 0, 2, 3 } };
    for (int t = 0; t < 2; ++t) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(mesh.triangles[t].vertexIndex[j], expected[t][j]);
        EXPECT_EQ(mesh.triangles[t].getShader()->getName(), "Skin");
        EXPECT_FLOAT_EQ(mesh.triangles[t].plane.c, 1.0f);
    }
    // Point 2 lies in both triangles, and its summed and normalised normal is still exactly +z.
    EXPECT_FLOAT_EQ(mesh.vertices[2].normal[2], 1.0f);
    EXPECT_EQ(mesh.vertices[0].colour[0], 255) << "white without a colour map";
    EXPECT_EQ(mesh.boundsMax.y, 1.0f);
}

TEST_F(LwoTest, ChannelsFillTheSetsInOrderAndColoursComeFromTheMap)
{
    // Each case lists blocks as (channel, vmap). Point 1 holds (0.25, 0.75) in uv1 and (0.5,
    // 0.125) in uv2, and the mesh negates both coordinates. So uv1 gives u = -0.25 and v = -0.75,
    // and uv2 gives u = -0.5 and v = -0.125.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> blocks; // channel, vmap
        uint16_t flags;
        float set0u; // coordinate u of point 1 in set 0
        float set1v; // coordinate v of point 1 in set 1, when there is one
    } cases[] = {
        { "COLR and SPEC", { { "SPEC", "uv2" }, { "COLR", "uv1" } }, 0x0033, -0.25f, -0.125f },
        { "DIFF only", { { "DIFF", "uv2" } }, 0x0013, -0.5f, 0 },
        { "five blocks", { { "COLR", "uv1" }, { "DIFF", "uv1" }, { "LUMI", "uv2" }, { "SPEC", "uv2" }, { "COLR", "uv2" } },
            0x00F3, -0.5f, -0.75f },
        // The channel's last block that names a map of the layer; every named block counts a set.
        { "last COLR block names a missing map", { { "COLR", "uv1" }, { "COLR", "missing" } }, 0x0033, -0.25f, 0 },
        { "two COLR blocks and a SPEC block", { { "COLR", "uv1" }, { "COLR", "uv2" }, { "SPEC", "uv2" } }, 0x0073, -0.5f,
            -0.125f },
    };
    // In these cases COLR takes set 0 whatever the block order. In "COLR and SPEC" the COLR block
    // comes second yet set 0 has u = -0.25 from uv1, and SPEC's uv2 gives set 1 v = -0.125. In
    // "five blocks" COLR's last block, uv2, wins set 0 (-0.5), and DIFF's uv1 gives set 1 v =
    // -0.75.
    for (const Case& c : cases) {
        LwoWriter w;
        w.tags({ "Skin" });
        w.layer(0);
        std::vector<lwo::Point> points;
        // Ten points, with y alternating between 0 and 1. Only points 0 to 3 are in polygons, yet
        // points 4, 5 and 9 are probed as vertices below, so every point must become a vertex.
        for (int i = 0; i < 10; ++i)
            points.push_back({ float(i), float(i % 2), 0 });
        w.points(points);
        w.vmap("TXUV", 2, "uv1", { { 1, { 0.25f, 0.75f } } });
        w.vmap("TXUV", 2, "uv2", { { 1, { 0.5f, 0.125f } } });
        // No block names this colour map, yet it still colours the vertices. Point 9 carries
        // components outside 0..1.
        w.vmap("RGB ", 3, "paint", { { 4, { 1.0f, 0.5f, 0.0f } }, { 9, { 2.0f, -1.0f, 0.999f } } });
        w.polygons({ { 0, 1, 2 }, { 2, 1, 3 } });
        w.polyTags({ { 0, 0 }, { 1, 0 } });
        lwo::Surface surface{ "Skin" };
        for (const auto& block : c.blocks) {
            lwo::ImageMap map;
            map.channel = block.first;
            map.vmapName = block.second;
            surface.blocks.push_back(map);
        }
        w.surface(surface);
        Mesh mesh;
        ASSERT_TRUE(convert(w.bytes(), mesh)) << c.name;
        EXPECT_EQ(mesh.getFlags(), c.flags) << c.name;
        EXPECT_FALSE(mesh.hasFlag(MESH_TANGENTS)) << c.name;
        EXPECT_FLOAT_EQ(mesh.texCoords[0][1].u, c.set0u) << c.name;
        // The check is skipped when the mesh has no second set. Where a set exists but nothing
        // fills it, as in "last COLR block names a missing map", its coordinates stay 0.
        if (mesh.hasFlag(MESH_TEXCOORDS1))
            EXPECT_FLOAT_EQ(mesh.texCoords[1][1].v, c.set1v) << c.name;
        // Three sets with the third empty is the "two COLR blocks and a SPEC block" case: three
        // named blocks count three sets, but only COLR and SPEC fill one.
        if (mesh.hasFlag(MESH_TEXCOORDS2) && !mesh.hasFlag(MESH_TEXCOORDS3))
            EXPECT_FLOAT_EQ(mesh.texCoords[2][1].u, 0.0f) << c.name << ": a set no channel fills";
        // Each component is clamped to 0..1, scaled by 255 and truncated. So 0.5 gives 127 (not
        // 128), 0.999 gives 254, 2.0 gives 255 and -1.0 gives 0. Alpha is 255 from a
        // three-component map, and point 5, absent from the map, stays white.
        const uint8_t expected[3][4] = { { 255, 127, 0, 255 }, { 255, 0, 254, 255 }, { 255, 255, 255, 255 } };
        const int probes[3] = { 4, 9, 5 };
        for (int p = 0; p < 3; ++p) {
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(mesh.vertices[probes[p]].colour[ch], expected[p][ch]) << c.name << " point " << probes[p];
        }
    }
}

TEST_F(LwoTest, ReaderPostProcessing)
{
    LwoWriter w;
    w.tags({ "A", "B" });
    w.layer(0);
    // A pentagon in z = 0, a triangle sharing point 0, a patch that is skipped.
    w.points({ { 0, 0, 0 }, { 2, 0, 0 }, { 3, 1, 0 }, { 1, 3, 0 }, { -1, 1, 0 }, { 0, 0, 1 } });
    w.polygons({ { 0, 1, 2, 3, 4 }, { 0, 5, 1 } });
    w.polygons({ { 0, 1, 2 } }, "PTCH");
    w.polyTags({ { 0, 1 } }); // after the patch chunk: dropped with it
    w.vmad("TXUV", 2, "seams", { { 0, 0, { 0.1f, 0.2f } }, { 0, 1, { 0.3f, 0.4f } } });
    lwo::Surface a{ "A" };
    lwo::ImageMap map;
    map.vmapName = "seams";
    a.blocks.push_back(map);
    w.surface(a);
    w.surface({ "B" });
    Chain chain = fromBuffer(w.bytes());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->name, "buffered");
    // The pentagon fans into 5 - 2 = 3 triangles, and the triangle adds one. The patch adds
    // nothing because its whole chunk is skipped, as the polygon count of 2 confirms.
    ASSERT_EQ(chain->triangulatedCount, 4u) << "three triangles of the pentagon and the triangle";
    ASSERT_EQ(chain->polygons.size(), 2u);
    const LwoPolygon& pentagon = chain->polygons[0];
    // cornersOf gives the triangulated corner indices from this polygon onward, three per fan
    // triangle.
    ASSERT_EQ(pentagon.fanLength(), 3u);
    const uint32_t fans[3][3] = { { 0, 1, 2 }, { 0, 2, 3 }, { 0, 3, 4 } };
    for (int t = 0; t < 3; ++t) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(chain->cornersOf(pentagon)[3 * t + j], fans[t][j]) << t;
        // sequence is the polygon's place in its layer, here 0, so sequence + t is just t.
        EXPECT_EQ(pentagon.sequence + t, t);
    }
    // The pentagon lies in z = 0 with counter-clockwise corners. Point 5 at (0,0,1) tilts only the
    // separate triangle.
    EXPECT_FLOAT_EQ(pentagon.normal[2], 1.0f);
    EXPECT_EQ(chain->surfaceOf(pentagon), nullptr) << "the tags of the skipped chunk do not apply";
}

// Faces of every size whose corners are written two bytes wide, four bytes
// wide (the long form, which any index may take) or both in one face: the
// layer reads alike, and a face that the chunk ends inside is refused.
TEST_F(LwoTest, FacesReadAlikeWhateverTheWidthOfTheirCorners)
{
    const std::vector<std::vector<uint32_t>> faces
        = { { 0, 1, 2, 3 }, { 0, 4, 1 }, { 5, 1, 2, 3, 4 }, { 2, 5 }, { 3 }, { 1, 5, 0 }, { 4, 3, 2, 1 } };
    enum Width { SHORT, LONG, ALTERNATE };
    // Builds the POLS chunk by hand so the index width can vary, then trims cut bytes off the end
    // of the body. The trimmed bytes come from the last face, {4, 3, 2, 1}.
    const auto object = [&](Width width, std::size_t cut) {
        lwo::Bytes b;
        b.id("FACE");
        for (const auto& face : faces) {
            b.u2(uint16_t(face.size()));
            for (std::size_t k = 0; k < face.size(); ++k) {
                // In ALTERNATE, the odd positions within each face go wide, so a face of two or
                // more corners mixes widths. A wide index has 0xFF in its top byte, the format's
                // mark of the four-byte form, with the index in the low three bytes.
                const bool wide = width == LONG || (width == ALTERNATE && k % 2);
                if (wide)
                    b.u4(face[k] | 0xFF000000u);
                else
                    b.u2(uint16_t(face[k]));
            }
        }
        // The body starts with the FACE polygon type, as a POLS chunk does, before the first
        // face's corner count.
        std::string body = b.out;
        body.resize(body.size() - cut);
        LwoWriter w;
        w.layer(0);
        w.points({ { 0, 0, 0 }, { 2, 0, 0 }, { 2, 2, 0.5f }, { 0, 2, 0 }, { -1, 1, 1 }, { 1, -1, 0.25f } });
        lwo::Bytes chunk;
        chunk.out = body;
        w.chunk("POLS", chunk);
        return w.bytes();
    };
    // The short-form object is the reference that the long and alternating forms must match field
    // for field.
    Chain expected = fromBuffer(object(SHORT, 0));
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->polygons.size(), faces.size());
    // Each face counts n - 2 triangles but never fewer than one. So 4→2, 3→1, 5→3, 2→1, 1→1, 3→1
    // and 4→2, eleven in all.
    EXPECT_EQ(expected->triangulatedCount, 2u + 1u + 3u + 1u + 1u + 1u + 2u);
    for (Width width : { SHORT, LONG, ALTERNATE }) {
        Chain chain = fromBuffer(object(width, 0));
        ASSERT_TRUE(chain) << width;
        // Exact equality of corners and point normals shows that width only changes how indices
        // are read, never the fan or the summed normals.
        EXPECT_EQ(chain->corners, expected->corners) << width;
        EXPECT_EQ(chain->normals, expected->normals) << width;
        ASSERT_EQ(chain->polygons.size(), faces.size()) << width;
        for (std::size_t p = 0; p < faces.size(); ++p) {
            const LwoPolygon& polygon = chain->polygons[p];
            EXPECT_EQ(polygon.count, faces[p].size()) << width << " " << p;
            EXPECT_EQ(polygon.first, expected->polygons[p].first) << width << " " << p;
            EXPECT_EQ(std::memcmp(polygon.normal, expected->polygons[p].normal, sizeof polygon.normal), 0) << width;
        }
        // Short by one or two bytes: the chunk ends inside the last face.
        for (std::size_t cut : { 1, 2 })
            EXPECT_FALSE(fromBuffer(object(width, cut))) << width << " cut " << cut;
    }
}

// Vertex-map and polygon-tag entries whose indices are written two bytes
// wide, four bytes wide or both in one chunk, some naming a point, polygon
// or tag that is not there: the layer reads alike, and an entry that its
// chunk ends inside is refused.
TEST_F(LwoTest, EntriesReadAlikeWhateverTheWidthOfTheirIndices)
{
    enum Width { SHORT, LONG, ALTERNATE };
    enum Cut { NONE, VMAP, VMAD, PTAG };
    // Builds one object with every index in the chosen width, with one chunk optionally a byte
    // short. The SMGP chunk is always written whole, so a refusal comes from the cut chunk alone.
    const auto object = [](Width width, Cut cut) {
        std::size_t written = 0;
        // written is shared by every chunk of one object. So ALTERNATE keeps alternating across
        // chunk boundaries and between the point and polygon index of one VMAD entry.
        const auto index = [&](lwo::Bytes& b, uint32_t v) {
            if (width == LONG || (width == ALTERNATE && written++ % 2))
                b.u4(v | 0xFF000000u);
            else
                b.u2(uint16_t(v));
        };
        // Dropping the last byte leaves the final entry one byte short, and the reader must refuse
        // it rather than read past the chunk.
        const auto chunk = [&](LwoWriter& w, const char* id, lwo::Bytes& b, Cut kind) {
            if (cut == kind)
                b.out.pop_back();
            w.chunk(id, b);
        };
        LwoWriter w;
        w.tags({ "A", "B" });
        w.layer(0);
        w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, { 2, 0, 1 }, { 2, 1, 1 } });
        w.polygons({ { 0, 1, 2, 3 }, { 1, 4, 5, 2 }, { 0, 4, 1 }, { 3, 2, 5 } });
        lwo::Bytes uv;
        uv.id("TXUV").u2(2).s0("uv");
        const uint32_t uvPoints[] = { 0, 1, 9, 2, 3, 4, 70000, 5 }; // 9 and 70000: no such point
        for (uint32_t point : uvPoints) {
            index(uv, point);
            // Each entry stores (point / 4, -point), so point 2's entry is (0.5, -2).
            uv.f4(float(point) * 0.25f).f4(-float(point));
        }
        chunk(w, "VMAP", uv, VMAP);
        lwo::Bytes seams;
        seams.id("TXUV").u2(2).s0("seams");
        const uint32_t seamEntries[][2] = { { 0, 0 }, { 1, 7 }, { 2, 1 }, { 8, 2 }, { 4, 1 } }; // 7, 8: none
        for (const auto& entry : seamEntries) {
            index(seams, entry[0]);
            index(seams, entry[1]);
            // Each value pair is (0.5, polygon index).
            seams.f4(0.5f).f4(float(entry[1]));
        }
        chunk(w, "VMAD", seams, VMAD);
        lwo::Bytes surfaces;
        surfaces.id("SURF");
        // Polygon 6 does not exist and tag 5 names no string. Polygon 2 is tagged twice: first 5,
        // which changes nothing, then 0.
        const uint32_t surfaceTags[][2] = { { 0, 1 }, { 1, 0 }, { 6, 0 }, { 2, 5 }, { 3, 1 }, { 2, 0 } };
        for (const auto& tag : surfaceTags) {
            index(surfaces, tag[0]);
            surfaces.u2(uint16_t(tag[1]));
        }
        chunk(w, "PTAG", surfaces, PTAG);
        lwo::Bytes groups;
        // A second PTAG chunk, of type SMGP, puts polygons 0 and 2 in group 0 and polygons 1 and 3
        // in group 1.
        groups.id("SMGP");
        for (uint32_t polygon = 0; polygon < 4; ++polygon)
            index(groups, polygon), groups.u2(uint16_t(polygon % 2));
        w.chunk("PTAG", groups);
        w.surface({ "A" });
        w.surface({ "B" });
        return w.bytes();
    };
    Chain expected = fromBuffer(object(SHORT, NONE));
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->vmaps.size(), 1u);
    EXPECT_EQ(expected->vmaps[0]->points, (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5 }));
    // Points 9 and 70000 are dropped, leaving six entries. values is flat with two floats per
    // entry, so values[5] is the v of the third entry, point 2, which is -2.
    EXPECT_EQ(expected->vmaps[0]->values[5], -2.0f);
    ASSERT_EQ(expected->vmads.size(), 1u);
    // Entry (1, 7) names a missing polygon and (8, 2) a missing point. Three of the five entries
    // survive: points 0, 2, 4 on polygons 0, 1, 1.
    EXPECT_EQ(expected->vmads[0]->points, (std::vector<uint32_t> { 0, 2, 4 }));
    EXPECT_EQ(expected->vmads[0]->polygons, (std::vector<uint32_t> { 0, 1, 1 }));
    // Grouped by surface: polygons 0 and 3 on B, then 1 and 2 on A (the later tag of 2 wins).
    const char* surfaceNames[] = { "B", "B", "A", "A" };
    // After grouping, the polygons stand in the order 0, 3, 1, 2, whose SMGP groups are 0, 1, 1,
    // 0.
    const int smoothingGroups[] = { 0, 1, 1, 0 };
    for (std::size_t p = 0; p < 4; ++p) {
        ASSERT_TRUE(expected->surfaceOf(expected->polygons[p])) << p;
        EXPECT_EQ(expected->surfaceOf(expected->polygons[p])->name, surfaceNames[p]) << p;
        EXPECT_EQ(expected->polygons[p].smoothingGroup, smoothingGroups[p]) << p;
    }
    for (Width width : { SHORT, LONG, ALTERNATE }) {
        Chain chain = fromBuffer(object(width, NONE));
        ASSERT_TRUE(chain) << width;
        ASSERT_EQ(chain->vmaps.size(), 1u);
        EXPECT_EQ(chain->vmaps[0]->points, expected->vmaps[0]->points) << width;
        EXPECT_EQ(chain->vmaps[0]->values, expected->vmaps[0]->values) << width;
        ASSERT_EQ(chain->vmads.size(), 1u);
        EXPECT_EQ(chain->vmads[0]->points, expected->vmads[0]->points) << width;
        EXPECT_EQ(chain->vmads[0]->polygons, expected->vmads[0]->polygons) << width;
        EXPECT_EQ(chain->vmads[0]->values, expected->vmads[0]->values) << width;
        for (std::size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(chain->polygons[p].surface, expected->polygons[p].surface) << width << " " << p;
            EXPECT_EQ(chain->polygons[p].smoothingGroup, expected->polygons[p].smoothingGroup) << width << " " << p;
        }
        // Only one chunk is short in each object, and it is refused in every width.
        for (Cut cut : { VMAP, VMAD, PTAG })
            EXPECT_FALSE(fromBuffer(object(width, cut))) << width << " cut " << cut;
    }
    // In a layer of more polygons than a short index names, a long index's
    // first two bytes are not read as a short one.
    LwoWriter many;
    many.tags({ "A", "B", "C", "D" });
    many.layer(0);
    many.points({ { 0, 0, 0 } });
    // 0xFF10 (65296) empty polygons, more than 0xFF00, so polygon 0xFF00 exists, and a misread
    // index would land on it.
    many.polygons(std::vector<std::vector<uint32_t>>(0xFF10, std::vector<uint32_t> {}));
    lwo::Bytes groups;
    // The long form of index 3 is the bytes FF 00 00 03. Read as a short index, its first two
    // bytes would name polygon 0xFF00 instead.
    groups.id("SMGP").u4(0xFF000000u | 3u).u2(2);
    many.chunk("PTAG", groups);
    Chain chain = fromBuffer(many.bytes());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->polygons[3].smoothingGroup, 2);
    EXPECT_EQ(chain->polygons[0xFF00].smoothingGroup, 0);
}

// Each point's normal is the normalised sum of its polygons' normals, a
// point of no polygon keeps a zero normal, and the box holds every point;
// over point counts on either side of each multiple of four, with negative,
// signed-zero and NaN coordinates (a NaN is passed over, as std::min and
// std::max pass it).
TEST_F(LwoTest, PointNormalsAndTheBoxTakeEveryPoint)
{
    const float nan = std::nanf("");
    for (int count = 1; count <= 10; ++count) {
        for (bool odd : { false, true }) {
            std::vector<lwo::Point> points;
            for (int i = 0; i < count; ++i)
                points.push_back({ float(i % 3) - 1.5f * float(i % 2), float(i * i % 5) - 2.0f, float(i % 4) * -0.75f });
            // The box is compared with memcmp below, so the -0.0 placed here must come out exactly
            // as std::min and std::max would keep it.
            if (odd) {
                points[0][1] = -0.0f;
                points[std::size_t(count - 1)][2] = nan;
                if (count > 2)
                    points[1][0] = nan;
            }
            std::vector<std::vector<uint32_t>> faces;
            for (uint32_t i = 0; i + 2 < uint32_t(count); ++i)
                faces.push_back(i % 2 ? std::vector<uint32_t> { i, i + 2, i + 1 } : std::vector<uint32_t> { i, i + 1, i + 2 });
            if (count >= 5)
                faces.push_back({ 0, 2, 4, 3 });
            faces.push_back({ 0 }); // no normal, but a corner
            LwoWriter w;
            w.layer(0);
            w.points(points);
            if (count >= 4)
                w.points({ { 9, -9, 9 } }); // the last point: in no polygon
            w.polygons(faces);
            Chain chain = fromBuffer(w.bytes());
            ASSERT_TRUE(chain) << count;
            // Mirrors the extra point so the expected arrays cover it.
            if (count >= 4)
                points.push_back({ 9, -9, 9 });
            ASSERT_EQ(chain->normals.size(), points.size() * 3) << count;
            // The expected normals add each polygon's normal once per corner, in face order, then
            // divide each component by the length. memcmp demands the same floats bit for bit, so
            // the reader has to add in this order.
            std::vector<float> sums(points.size() * 3, 0.0f);
            for (std::size_t f = 0; f < faces.size(); ++f) {
                for (uint32_t point : faces[f]) {
                    for (int a = 0; a < 3; ++a)
                        sums[point * 3 + a] += chain->polygons[f].normal[a];
                }
            }
            float low[3], high[3];
            // The box starts at point 0. std::min(low, NaN) returns low because NaN < low is
            // false, which is how a NaN coordinate is passed over.
            for (int a = 0; a < 3; ++a)
                low[a] = high[a] = points[0][std::size_t(a)];
            for (std::size_t i = 0; i < points.size(); ++i) {
                float* sum = &sums[i * 3];
                const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
                for (int a = 0; a < 3; ++a) {
                    // A zero-length sum, as for the point in no polygon, is left at zero rather
                    // than divided.
                    if (length != 0.0f)
                        sum[a] /= length;
                    low[a] = std::min(low[a], points[i][std::size_t(a)]);
                    high[a] = std::max(high[a], points[i][std::size_t(a)]);
                }
            }
            const std::string name = std::to_string(count) + (odd ? " odd" : "");
            EXPECT_EQ(std::memcmp(chain->normals.data(), sums.data(), sums.size() * sizeof(float)), 0) << name;
            EXPECT_EQ(std::memcmp(chain->boundsMin, low, sizeof low), 0) << name;
            EXPECT_EQ(std::memcmp(chain->boundsMax, high, sizeof high), 0) << name;
            // The extra point is last, so the x of its normal sits three floats from the end.
            if (count >= 4)
                EXPECT_EQ(chain->normals[chain->normals.size() - 3], 0.0f) << name;
        }
    }
}

TEST_F(LwoTest, PerPolygonEntriesSplitSharedPoints)
{
    // Both triangles share points 0 and 2. The vertex map gives every point a coordinate, and the
    // per-polygon map overrides point 0 separately in each polygon.
    LwoWriter s;
    s.tags({ "Skin" });
    s.layer(0);
    s.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } });
    s.polygons({ { 0, 1, 2 }, { 0, 2, 3 } });
    s.polyTags({ { 0, 0 }, { 1, 0 } });
    s.vmap("TXUV", 2, "uv", { { 0, { 0, 0 } }, { 1, { 1, 0 } }, { 2, { 1, 1 } }, { 3, { 0, 1 } } });
    s.vmad("TXUV", 2, "uv", { { 0, 0, { 0.5f, 0.5f } }, { 0, 1, { 0.25f, 0.25f } } });
    lwo::Surface surface{ "Skin" };
    lwo::ImageMap map;
    map.vmapName = "uv";
    surface.blocks.push_back(map);
    s.surface(surface);
    // Captures the loader's log so the VMAD line can be checked at the end.
    LogCapture log;
    Mesh mesh;
    ASSERT_TRUE(convert(s.bytes(), mesh));
    // Polygon 0 keeps vertex 0 with (0.5, 0.5). Polygon 1 needs (0.25, 0.25) at the same point, so
    // a fifth vertex is appended. Point 2 has no per-polygon entry and is not split.
    ASSERT_EQ(mesh.vertexCount(), 5) << "point 0 split for the second triangle";
    EXPECT_EQ(mesh.triangles[1].vertexIndex[0], 4);
    // The split vertex copies the position and normal of its point and differs only in texture
    // coordinates.
    EXPECT_EQ(mesh.vertices[4].position[0], mesh.vertices[0].position[0]);
    EXPECT_EQ(mesh.vertices[4].normal[2], mesh.vertices[0].normal[2]);
    // Coordinates are negated on their way into the mesh: 0.5 becomes -0.5, 0.25 becomes -0.25,
    // and point 2's v of 1 becomes -1.
    EXPECT_FLOAT_EQ(mesh.texCoords[0][0].u, -0.5f);
    EXPECT_FLOAT_EQ(mesh.texCoords[0][4].u, -0.25f);
    EXPECT_FLOAT_EQ(mesh.texCoords[0][2].v, -1.0f) << "from the vertex map";
    EXPECT_NE(log.text().find("\t\tVMAD \"uv\" dim 2"), std::string::npos);
}

// A buffer's projections make maps of their own; a file's make none, and
// its blocks keep the maps they name.
TEST_F(LwoTest, ProjectionCoordinatesFromBuffersOnly)
{
    // Each expected (u, v) is for point 0, (1, -1, 5), under size 2, where a coordinate c maps to
    // c / 2 + 0.5. So x = 1 gives 1, z = 5 gives 3 and y = -1 gives 0.
    struct Case {
        const char* name;
        uint16_t projection, axis;
        float u, v;
        const char* map;
    } cases[] = {
        { "planar axis 3", 1, 3, 1.0f, 0.0f, "planar_uv_1" },
        { "planar axis 1", 1, 1, 3.0f, 0.0f, "planar_uv_1" },
        { "cubic, +z face", 2, 0, 1.0f, 0.0f, "cubic_uv_1" },
    };
    for (const Case& c : cases) {
        LwoWriter w;
        w.tags({ "Skin" });
        w.layer(0);
        w.points({ { 1, -1, 5 }, { 3, -1, 5 }, { 3, 1, 5 } });
        w.polygons({ { 0, 1, 2 } });
        w.polyTags({ { 0, 0 } });
        lwo::Surface surface{ "Skin" };
        lwo::ImageMap map;
        map.projection = c.projection;
        map.axis = c.axis;
        map.size = { 2, 2, 2 };
        surface.blocks.push_back(map);
        w.surface(surface);
        const std::string bytes = w.bytes();
        // The same bytes go to disk, so buffer and file reading of one object can be compared.
        std::string path = dir.write("projected.lwo", bytes);

        Chain buffered = fromBuffer(bytes);
        ASSERT_TRUE(buffered) << c.name;
        const LwoVMap* made = lwo2FindVMap(buffered.get(), c.map);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_FLOAT_EQ(made->entry(0)[0], c.u) << c.name;
        EXPECT_FLOAT_EQ(made->entry(0)[1], c.v) << c.name;
        // The made map becomes the layer's txuv, and its name is written into the surface's block.
        EXPECT_EQ(buffered->txuv, made) << c.name;
        EXPECT_EQ(buffered->object->surfaces[0]->imageMaps[0].vmapName, c.map) << c.name;

        Chain read(lwo2Load(path));
        ASSERT_TRUE(read) << c.name;
        // Read from a file, the projection makes no map and no txuv, and the block is left without
        // a name.
        EXPECT_TRUE(read->vmaps.empty()) << c.name;
        EXPECT_EQ(read->txuv, nullptr) << c.name;
        EXPECT_EQ(read->object->surfaces[0]->imageMaps[0].vmapName, "") << c.name;

        LwoLoader loader;
        Mesh fromMemory, fromFile;
        ASSERT_TRUE(loader.loadFromMemory(bytes.data(), bytes.size(), &fromMemory)) << c.name;
        ASSERT_TRUE(loader.loadFromFile(path, &fromFile)) << c.name;
        // Only the buffer's projection fills set 0; the file still converts to its one triangle
        // with normals alone.
        EXPECT_EQ(fromMemory.getFlags(), MESH_NORMALS | MESH_TEXCOORDS0) << c.name;
        EXPECT_EQ(fromFile.getFlags(), MESH_NORMALS) << c.name;
        EXPECT_EQ(fromFile.triangleCount(), 1) << c.name;
    }
    // A texture size of 0 maps like 1; a point that no polygon of the surface
    // has gets no entry.
    LwoWriter w;
    w.tags({ "Zero" });
    w.layer(0);
    // Point 0 at x = 0.25, with size 0 taken as 1, maps to 0.25 + 0.5 = 0.75. Point 3 is in no
    // polygon, so the map holds three entries.
    w.points({ { 0.25f, 0.25f, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 5, 5, 5 } });
    w.polygons({ { 0, 1, 2 } });
    w.polyTags({ { 0, 0 } });
    lwo::Surface surface{ "Zero" };
    lwo::ImageMap map;
    map.projection = 1;
    map.axis = 3;
    map.size = { 0, 0, 0 };
    surface.blocks.push_back(map);
    w.surface(surface);
    Chain chain = fromBuffer(w.bytes());
    ASSERT_TRUE(chain);
    const LwoVMap* made = lwo2FindVMap(chain.get(), "planar_uv_1");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->count(), 3);
    EXPECT_EQ(made->points[0], 0u);
    EXPECT_FLOAT_EQ(made->entry(0)[0], 0.75f);
}

// Objects of many surfaces or maps in few bytes: what a load maps at its
// height stays within a small multiple of the file.
TEST_F(LwoTest, ProjectionsAndPerPolygonMapsCostWhatTheObjectUses)
{
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "200 projecting surfaces over 20,000 points", lwo::manyProjectionsObject(200, 20000) },
        { "200 surfaces selecting an empty per-polygon map each, 10,000 polygons",
            lwo::manyPerPolygonMapsObject(200, 10000) },
        { "1,260 layers and 650 projecting surfaces", lwo::manyLayersObject(1260, 650) },
    };
    for (const Case& c : cases) {
        // peakGrowthKiB reports how far peak memory rose while the lambda ran. The conversion
        // result is ignored there and checked below.
        long growth = peakGrowthKiB([&] {
            Mesh mesh;
            convert(c.bytes, mesh);
        });
        const long fileKiB = long(c.bytes.size() / 1024);
        EXPECT_GE(growth, 0) << c.name;
        // The bound is 4096 KiB plus 24 KiB per KiB of file, so a 100 KiB file may raise the peak
        // by under 6496 KiB.
        EXPECT_LT(growth, 4096 + 24 * fileKiB) << c.name << ": a " << fileKiB << " KiB file";
    }
    // The same objects still convert.
    Mesh projected;
    ASSERT_TRUE(convert(cases[0].bytes, projected));
    EXPECT_EQ(projected.triangleCount(), 200);
    EXPECT_EQ(projected.getFlags(), MESH_NORMALS | MESH_TEXCOORDS0);
    EXPECT_FLOAT_EQ(projected.texCoords[0][1].u, -(1.0f / 4 + 0.5f)) << "point 1 at x = 1, size 4";
    Mesh linked;
    ASSERT_TRUE(convert(cases[1].bytes, linked));
    EXPECT_EQ(linked.triangleCount(), 10000);
    EXPECT_EQ(linked.vertexCount(), 4) << "no entries, no split points";
    Mesh layered;
    ASSERT_TRUE(convert(cases[2].bytes, layered));
    EXPECT_EQ(layered.triangleCount(), 1);
    // Of all the layers, only the first is converted, which gives one triangle and one texture
    // set.
    EXPECT_EQ(layered.getFlags(), MESH_NORMALS | MESH_TEXCOORDS0);
    EXPECT_FLOAT_EQ(layered.texCoords[0][1].u, -1.5f) << "point 1 at x = 1, size 1";
}

// A buffer's layers after the first, which are not converted, make no
// projections and keep their polygons in file order; the first layer's
// blocks end up named as the last layer's projections name them. A file's
// layers are each grouped by surface.
TEST_F(LwoTest, LayersAfterTheFirstOfABuffer)
{
    LwoWriter w;
    w.tags({ "Projected", "Other" });
    w.layer(0);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    w.polygons({ { 0, 1, 2 }, { 0, 2, 1 }, { 1, 2, 0 } });
    // Polygons 0 and 2 are on Projected and polygon 1 on Other, which is P, O, P in file order.
    w.polyTags({ { 0, 0 }, { 1, 1 }, { 2, 0 } });
    w.layer(1);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    w.vmap("TXUV", 2, "uv", { { 0, { 0, 0 } } });
    w.polygons({ { 0, 1, 2 }, { 0, 2, 1 }, { 1, 2, 0 } });
    w.polyTags({ { 0, 0 }, { 1, 1 }, { 2, 0 } });
    lwo::Surface projected{ "Projected" };
    lwo::ImageMap map;
    map.projection = 1;
    map.axis = 3;
    projected.blocks.push_back(map);
    w.surface(projected);
    w.surface({ "Other" });
    const std::string bytes = w.bytes();

    Chain buffered = fromBuffer(bytes);
    // The first layer alone gains the planar map from the Projected block; the second keeps only
    // the map written for it.
    ASSERT_TRUE(buffered && buffered->next);
    ASSERT_EQ(buffered->vmaps.size(), 1u);
    EXPECT_EQ(buffered->vmaps[0]->name, "planar_uv_1");
    const LwoLayer& second = *buffered->next;
    ASSERT_EQ(second.vmaps.size(), 1u) << "the file's map alone";
    EXPECT_EQ(buffered->object->surfaces[0]->imageMaps[0].vmapName, "planar_uv_2");
    // Every polygon is tagged, so surfaceOf is non-null throughout. The lambda joins the first
    // letter of each surface name.
    const auto surfaceOrder = [](const LwoLayer& l) {
        std::string names;
        for (const LwoPolygon& polygon : l.polygons)
            names += l.surfaceOf(polygon)->name.substr(0, 1);
        return names;
    };
    // Grouping moves polygon 2 up beside polygon 0, so the first layer reads PPO, while the
    // second, kept in file order, reads POP.
    EXPECT_EQ(surfaceOrder(*buffered), "PPO");
    EXPECT_EQ(surfaceOrder(second), "POP");

    // Read from a file, both layers are grouped, and the second still carries only its own uv map.
    Chain read(lwo2Load(dir.write("layers.lwo", bytes)));
    ASSERT_TRUE(read && read->next);
    EXPECT_EQ(surfaceOrder(*read), "PPO");
    EXPECT_EQ(surfaceOrder(*read->next), "PPO");
    EXPECT_EQ(read->next->vmaps.size(), 1u);
}

TEST_F(LwoTest, LayerNames)
{
    LwoWriter w;
    w.layer(0);
    w.points({ { 0, 0, 0 } });
    w.layer(1);
    w.points({ { 1, 0, 0 } });
    w.layer(2, "named");
    std::string path = dir.write("objects/ship.lwo", w.bytes());
    Chain chain(lwo2Load(path));
    ASSERT_TRUE(chain);
    // Unnamed file layers take the path plus a suffix, ":1" for the first and ":2" for the second,
    // while a named layer keeps its name.
    EXPECT_EQ(chain->name, path + ":1");
    EXPECT_EQ(chain->next->name, path + ":2");
    EXPECT_EQ(chain->next->next->name, "named");
    Chain buffered = fromBuffer(w.bytes());
    EXPECT_EQ(buffered->name, "buffered");
    // From a buffer, only the first layer takes the reader's label, and a later unnamed layer
    // stays unnamed.
    EXPECT_EQ(buffered->next->name, "");

    LwoWriter single;
    single.points({ { 0, 0, 0 } }); // before any layer
    single.layer(0);
    std::string singlePath = dir.write("one.lwo", single.bytes());
    Chain one(lwo2Load(singlePath));
    ASSERT_TRUE(one);
    // A lone layer takes the bare path with no suffix, and the point written before its LAYR chunk
    // belongs to it.
    EXPECT_EQ(one->name, singlePath);
    EXPECT_EQ(one->pointCount(), 1);
    EXPECT_EQ(one->next, nullptr);
}

// Polygon tags apply in file order, also those read before their tag
// strings or their polygons, and a tag beyond the strings changes nothing.
TEST_F(LwoTest, PolygonTagsApplyInFileOrder)
{
    LwoWriter w;
    w.layer(0);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } });
    w.polygons({ { 0, 1, 2 } });
    w.polyTags({ { 0, 1 }, { 1, 1 } }); // before the strings, and polygon 1 before its chunk
    w.tags({ "A", "B" });
    w.polyTags({ { 0, 0 } });
    w.polyTags({ { 0, 1 }, { 1, 7 } }, "SMGP");
    w.polygons({ { 1, 3, 2 } });
    w.layer(1);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    w.polygons({ { 0, 1, 2 } });
    w.polyTags({ { 0, 0 }, { 0, 9 }, { 0, 1 } }); // tag 9 names no string
    w.polyTags({ { 0, 1 } }, "PART");
    w.surface({ "A" });
    w.surface({ "B" });
    Chain chain = fromBuffer(w.bytes());
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->polygons.size(), 2u);
    const LwoSurface* first = chain->surfaceOf(chain->polygons[0]);
    const LwoSurface* second = chain->surfaceOf(chain->polygons[1]);
    ASSERT_TRUE(first && second);
    // Polygon 0 is tagged B first, before the strings exist, and then A. Polygon 1 takes B from
    // the first PTAG chunk, although its polygon chunk comes last.
    EXPECT_EQ(first->name, "A") << "the later tag wins";
    EXPECT_EQ(second->name, "B");
    EXPECT_EQ(chain->polygons[0].smoothingGroup, 1);
    EXPECT_EQ(chain->polygons[1].smoothingGroup, 0) << "tag 7 names no string";
    ASSERT_TRUE(chain->next);
    ASSERT_EQ(chain->next->polygons.size(), 1u);
    // Layer 1 tags polygon 0 with 0, 9 and 1. Tag 9 changes nothing, and 1, the last, gives B.
    const LwoSurface* third = chain->next->surfaceOf(chain->next->polygons[0]);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->name, "B");
    // The PART tag value 1 becomes the polygon's part.
    EXPECT_EQ(chain->next->polygons[0].part, 1);
}

// A tag names a polygon by its place among the layer's polygons, whatever
// chunk the polygon came in; the tags after a skipped chunk are dropped until
// the next polygon chunk or layer.
TEST_F(LwoTest, PolygonTagsCountTheLayersPolygons)
{
    // A layer of three points; `count` triangles over them.
    const auto layer = [](LwoWriter& w, uint16_t number) {
        w.layer(number);
        w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    };
    // count copies of one triangle over the three points; only their places in the layer matter.
    const auto triangles = [](int count) { return std::vector<std::vector<uint32_t>>(std::size_t(count), { 0, 1, 2 }); };
    struct Case {
        const char* name;
        std::function<void(LwoWriter&)> build;
        std::vector<int> tagged; // the last layer's polygons on surface "A"
    } cases[] = {
        { "two polygon chunks, then their tags",
            [&](LwoWriter& w) {
                layer(w, 0);
                w.polygons(triangles(2));
                w.polygons(triangles(1));
                // Indices run across both chunks, 0 and 1 in the first and 2 in the second, so tag
                // 2 lands on the second chunk's triangle.
                w.polyTags({ { 0, 0 }, { 2, 0 } });
            },
            { 0, 2 } },
        { "a tag before the layer's polygons, after a layer of two chunks",
            [&](LwoWriter& w) {
                layer(w, 0);
                w.polygons(triangles(2));
                w.polygons(triangles(1));
                layer(w, 1);
                // Layer 1 counts from 0 again, so tag 0 is the first of its own two triangles, not
                // one of layer 0's three.
                w.polyTags({ { 0, 0 } });
                w.polygons(triangles(2));
            },
            { 0 } },
        { "a tag before the layer's polygons, after a layer's skipped chunk",
            [&](LwoWriter& w) {
                layer(w, 0);
                w.polygons(triangles(1));
                w.polygons(triangles(1), "PTCH");
                layer(w, 1);
                // Layer 0's skipped chunk does not drop this tag, because the new layer ends the
                // dropping. Polygon 1 of layer 1 is tagged.
                w.polyTags({ { 1, 0 } });
                w.polygons(triangles(2));
            },
            { 1 } },
        { "tags after a skipped chunk, then after a kept one",
            [&](LwoWriter& w) {
                layer(w, 0);
                w.polygons(triangles(2));
                w.polygons(triangles(1), "PTCH");
                // This tag follows the skipped chunk and is dropped, leaving polygon 0 untagged.
                // The tag after the next kept chunk, for polygon 1, applies.
                w.polyTags({ { 0, 0 } });
                w.polygons(triangles(1));
                w.polyTags({ { 1, 0 } });
            },
            { 1 } },
    };
    const auto object = [](const Case& c) {
        LwoWriter w;
        w.tags({ "A" });
        c.build(w);
        w.surface({ "A" });
        return w.bytes();
    };
    for (const Case& c : cases) {
        Chain chain = fromBuffer(object(c));
        ASSERT_TRUE(chain) << c.name;
        const LwoLayer* last = chain.get();
        while (last->next)
            last = last->next;
        std::vector<int> tagged;
        for (const LwoPolygon& polygon : last->polygons) {
            if (last->surfaceOf(polygon))
                tagged.push_back(polygon.sequence);
        }
        EXPECT_EQ(tagged, c.tagged) << c.name;
    }
    // The first case converted: a triangle per tagged polygon.
    Mesh mesh;
    // Of the three polygons, only the two tagged ones become triangles.
    ASSERT_TRUE(convert(object(cases[0]), mesh));
    EXPECT_EQ(mesh.triangleCount(), 2);
}

TEST_F(LwoTest, PolygonsWithoutASurfaceChunk)
{
    LwoWriter w;
    w.tags({ "Undefined", "Skin" });
    w.layer(0);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } });
    w.polygons({ { 0, 1, 2 }, { 1, 3, 2 }, { 0, 2, 3 } });
    w.polyTags({ { 0, 0 }, { 1, 1 } }); // the third has no tag at all
    w.surface({ "Skin" });
    Mesh mesh;
    ASSERT_TRUE(convert(w.bytes(), mesh));
    ASSERT_EQ(mesh.triangleCount(), 2);
    // Tag 0 names "Undefined", which has no surface chunk, yet its triangle still gets a shader of
    // that name. The untagged third polygon makes no triangle.
    EXPECT_EQ(mesh.triangles[0].getShader()->getName(), "Undefined");
    EXPECT_EQ(mesh.triangles[1].getShader()->getName(), "Skin");
}

TEST_F(LwoTest, MalformedObjectsAreRefused)
{
    LwoWriter good;
    good.tags({ "Skin" });
    good.layer(0);
    good.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 } });
    good.vmap("TXUV", 2, "uv", { { 0, { 0, 0 } }, { 2, { 1, 1 } } });
    good.polygons({ { 0, 1, 2 } });
    good.polyTags({ { 0, 0 } });
    lwo::Surface surface{ "Skin" };
    lwo::ImageMap map;
    map.vmapName = "uv";
    surface.blocks.push_back(map);
    good.surface(surface);
    const std::string bytes = good.bytes();
    Mesh whole;
    // The whole object converts, so each failure below comes from the cut alone.
    ASSERT_TRUE(convert(bytes, whole));

    // Every cut: at each chunk boundary the FORM claims more than is there.
    for (size_t length = 0; length < bytes.size(); ++length) {
        Mesh mesh;
        EXPECT_FALSE(convert(bytes.substr(0, length), mesh)) << length;
    }
    struct Case {
        const char* name;
        std::function<void(LwoWriter&)> build;
        bool loads;
    } cases[] = {
        { "corner beyond the points", [](LwoWriter& w) { w.layer(0); w.points({ { 0, 0, 0 } }); w.polygons({ { 0, 1, 0 } }); }, false },
        { "tag beyond the tags",
            [](LwoWriter& w) { w.tags({ "A" }); w.layer(0); w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
                // Polygon 0's tag 7 names no string and polygon 9 does not exist. Both entries are
                // ignored rather than refused.
                w.polygons({ { 0, 1, 2 } }); w.polyTags({ { 0, 7 }, { 9, 0 } }); w.surface({ "A" }); }, true },
        { "maps of dimension 0 and entries beyond the points",
            [](LwoWriter& w) { w.layer(0); w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
                // UV maps of dimension 0 and 1, a colour map entry for point 70000, a per-polygon
                // entry for point 5 and polygon 9, and five blocks naming one map must all be
                // tolerated.
                w.vmap("TXUV", 0, "uv", { { 0, {} }, { 1, {} } }); w.vmap("RGB ", 1, "c", { { 0, { 1 } } });
                w.vmap("RGBA", 4, "d", { { 70000, { 1, 1, 1, 1 } } });
                w.vmad("TXUV", 1, "uv", { { 0, 0, { 0.5f } }, { 5, 9, { 1 } } });
                w.polygons({ { 0, 1, 2 } }); w.tags({ "S" }); w.polyTags({ { 0, 0 } });
                lwo::Surface s{ "S" }; lwo::ImageMap m; m.vmapName = "uv"; s.blocks = { m, m, m, m, m }; w.surface(s); }, true },
        { "envelope span of an unknown shape",
            [](LwoWriter& w) { lwo::Bytes b; b.vx(1); b.sub("SPAN", lwo::Bytes().id("WHAT")); w.chunk("ENVL", b); w.layer(0);
                w.points({ { 0, 0, 0 } }); w.polygons({ { 0, 0, 0 } }); }, false },
        { "chunk longer than the file", [](LwoWriter& w) { lwo::Bytes b; b.u4(0xFFFFFFF0u); w.chunk("PNTS", b); }, false },
        { "no polygons", [](LwoWriter& w) { w.layer(0); w.points({ { 0, 0, 0 } }); }, false },
        { "nothing", [](LwoWriter&) {}, false },
    };
    for (const Case& c : cases) {
        LwoWriter w;
        c.build(w);
        std::string object = w.bytes();
        if (std::string(c.name) == "chunk longer than the file")
            object.replace(12 + 4, 4, std::string("\x7F\xFF\xFF\xF0", 4));
        Mesh mesh;
        EXPECT_EQ(convert(object, mesh), c.loads) << c.name;
    }
    Mesh mesh;
    EXPECT_FALSE(convert("FORM\0\0\0\4LWOB", mesh));
    LwoLoader loader;
    // A missing file and a null mesh pointer are each refused with false.
    EXPECT_FALSE(loader.loadFromFile(dir.file("missing.lwo"), &mesh));
    EXPECT_FALSE(loader.loadFromMemory(bytes.data(), bytes.size(), nullptr));
}

TEST_F(LwoTest, RegistryLoadsObjectsFromDiskAndArchive)
{
    const std::string bytes = quadObject().bytes();
    MeshMgr& mgr = *MeshMgr::instance;
    mgr.registerDefaults();
    mgr.addSearchPath(dir.path() + "/obj/");
    dir.write("obj/a.b.lwo", bytes);
    // The archive holds the object under data/obj/, and the disk copy sits under obj/ in the
    // temporary directory. Each name below exists in only one of them.
    ASSERT_TRUE(writeArchive(dir.file("data.zip"), "secret12", { { "data/obj/in.lwo", bytes } }));
    DataArchive archive;
    ASSERT_TRUE(archive.open(dir.file("data.zip"), "secret12"));
    mgr.setArchive(&archive);
    for (const char* name : { "a.b.lwo", "in.lwo" }) {
        // MESH_WITH_EDGES yields an EdgeMesh, which the cast below relies on. The quad's two
        // triangles have four outer edges plus the shared diagonal, five in all.
        Mesh* mesh = mgr.loadMesh(name, MESH_WITH_EDGES);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->triangleCount(), 2);
        EXPECT_EQ(static_cast<EdgeMesh*>(mesh)->edges.getCount(), 5);
        // Both triangles use the Skin shader, so they form a single batch.
        ASSERT_EQ(mesh->batchCount(), 1);
        EXPECT_EQ(mesh->batch(0)->getShader()->getName(), "Skin");
    }
    // The archive is a local of this test, so the manager's pointer to it is cleared before the
    // archive is destroyed. clear() then empties the shared manager for later tests.
    mgr.setArchive(nullptr);
    mgr.clear();
}
