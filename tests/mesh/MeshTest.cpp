/*
 * Checks Mesh without drawing anything. The tests cover defaults, flag-driven allocation, the
 * cube's bounds, planes and smoothed normals, batching by shader, and tangent generation.
 * triangleOf and vertexAt build a triangle or vertex in one call, with an optional shader that may
 * be null. The fixture empties the shader registry after each test, because triangles and batches
 * take shaders registered by name.
 */
#include "app/Extensions.h"
#include "mesh/Mesh.h"
#include "mesh/MeshBatch.h"
#include "mesh/MeshFixtures.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
class MeshTest : public ::testing::Test {
protected:
    void TearDown() override { ShaderMgr::instance->clear(); }
};

Triangle triangleOf(int a, int b, int c, const Ref& shader = Ref())
{
    Triangle triangle;
    triangle.vertexIndex[0] = a;
    triangle.vertexIndex[1] = b;
    triangle.vertexIndex[2] = c;
    triangle.setShader(shader);
    return triangle;
}

Vertex vertexAt(float x, float y, float z)
{
    Vertex vertex;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    return vertex;
}
}

TEST_F(MeshTest, NewMeshDefaults)
{
    Mesh mesh;
    EXPECT_EQ(mesh.getFlags(), 0x2001);
    // Texture set n maps to unit n until a caller changes textureUnits.
    EXPECT_EQ(mesh.textureUnits[0], GL_TEXTURE0_ARB);
    EXPECT_EQ(mesh.textureUnits[3], GL_TEXTURE3_ARB);
    EXPECT_EQ(mesh.vertexBuffer, 0u);
    EXPECT_EQ(mesh.elementBuffer, 0u);
}

TEST_F(MeshTest, AllocateSizesByFlagsOnce)
{
    Mesh mesh;
    mesh.setFlags(MESH_NORMALS | MESH_TEXCOORDS0 | MESH_TEXCOORDS2 | MESH_TANGENTS);
    // Zero vertices or a negative triangle count is refused.
    EXPECT_FALSE(mesh.allocate(0, 3));
    EXPECT_FALSE(mesh.allocate(3, -1));
    ASSERT_TRUE(mesh.allocate(3, 1));
    EXPECT_EQ(mesh.vertices.getCapacity(), 3);
    EXPECT_EQ(mesh.texCoords[0].getCapacity(), 3);
    // Set 1 is not flagged and gets no storage; tangents are flagged and get one entry per vertex.
    EXPECT_EQ(mesh.texCoords[1].getCapacity(), 0);
    EXPECT_EQ(mesh.texCoords[2].getCapacity(), 3);
    EXPECT_EQ(mesh.tangents.getCapacity(), 3);
    EXPECT_EQ(mesh.triangles.getCapacity(), 1);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mesh.addVertex(vertexAt(float(i), 0, 0), TexCoord{ 1, 2 }), i);
    // A full array takes no more: the last stored index, 2, comes back, and vertex 2 keeps x = 2.
    EXPECT_EQ(mesh.addVertex(vertexAt(9, 9, 9)), 2) << "a full array returns the last stored index";
    EXPECT_EQ(mesh.vertices[2].position[0], 2.0f);
    // Allocation happens once; a second call fails and leaves the capacity at 3.
    EXPECT_FALSE(mesh.allocate(6, 2)) << "a second allocation is refused";
    EXPECT_EQ(mesh.vertices.getCapacity(), 3);
}

TEST_F(MeshTest, CubeBoundsPlanesAndSmoothedNormals)
{
    Mesh mesh;
    fillCube(mesh, Ref(), 0.5f);
    EXPECT_EQ(mesh.boundsMin.x, -0.5f);
    EXPECT_EQ(mesh.boundsMin.z, -0.5f);
    EXPECT_EQ(mesh.boundsMax.y, 0.5f);
    const float faceNormals[6][3] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    // Triangle i belongs to face i / 2 in fillCube's order. Each face plane is a unit outward
    // normal with d = -0.5, e.g. +x: x - 0.5 = 0.
    for (int i = 0; i < 12; ++i) {
        const Plane& plane = mesh.triangles[i].plane;
        EXPECT_FLOAT_EQ(plane.a, faceNormals[i / 2][0]) << i;
        EXPECT_FLOAT_EQ(plane.b, faceNormals[i / 2][1]) << i;
        EXPECT_FLOAT_EQ(plane.c, faceNormals[i / 2][2]) << i;
        EXPECT_FLOAT_EQ(plane.d, -0.5f) << i;
    }
    mesh.computeVertexNormals();
    const float third = 1.0f / std::sqrt(3.0f);
    for (int i = 0; i < 8; ++i) {
        const Vertex& vertex = mesh.vertices[i];
        float length = std::sqrt(vertex.normal[0] * vertex.normal[0] + vertex.normal[1] * vertex.normal[1]
            + vertex.normal[2] * vertex.normal[2]);
        EXPECT_NEAR(length, 1.0f, 1e-6f) << i;
        // Each normal component has the same sign as the corner's position, pointing away from the
        // centre.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_GT(vertex.normal[axis] * vertex.position[axis], 0.0f) << "outward, vertex " << i;
    }
    // The two corners that every face's both triangles touch: the diagonal.
    for (int axis = 0; axis < 3; ++axis) {
        // Corner 0 takes the -x, -y and -z face normals twice each, (-2, -2, -2), which normalises
        // to -1/sqrt(3) per axis; corner 7 takes the positive ones.
        EXPECT_NEAR(mesh.vertices[0].normal[axis], -third, 1e-6f);
        EXPECT_NEAR(mesh.vertices[7].normal[axis], third, 1e-6f);
    }
}

TEST_F(MeshTest, UnusedVertexKeepsZeroNormal)
{
    Mesh mesh;
    mesh.allocate(4, 1);
    mesh.addVertex(vertexAt(0, 0, 0));
    mesh.addVertex(vertexAt(1, 0, 0));
    mesh.addVertex(vertexAt(0, 1, 0));
    Vertex unused = vertexAt(5, 5, 5);
    unused.normal[0] = 3.0f;
    // Vertex 3 is in no triangle, and its preset normal of 3 must be reset to zero.
    mesh.addVertex(unused);
    mesh.addTriangle(triangleOf(0, 1, 2));
    mesh.computeFacePlanes();
    mesh.computeVertexNormals();
    // (0,0,0), (1,0,0), (0,1,0) wind counter-clockwise about +z, so vertex 0 gets normal z = 1.
    EXPECT_FLOAT_EQ(mesh.vertices[0].normal[2], 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(mesh.vertices[3].normal[axis], 0.0f);
}

TEST_F(MeshTest, BatchesPerShaderInFirstUseOrder)
{
    Ref a = registeredShader("mesh.a");
    Ref b = registeredShader("mesh.b");
    Mesh mesh;
    mesh.allocate(3, 6);
    for (int i = 0; i < 3; ++i)
        mesh.addVertex(vertexAt(float(i), float(i * i), 0));
    // The shaders run a, a, b, a, none, none. Triangle i uses corners (i % 3, (i+1) % 3, (i+2) %
    // 3), so a collects triangles 0, 1 and 3.
    const Ref* order[6] = { &a, &a, &b, &a, nullptr, nullptr };
    for (int i = 0; i < 6; ++i)
        mesh.addTriangle(triangleOf(i % 3, (i + 1) % 3, (i + 2) % 3, order[i] ? *order[i] : Ref()));
    int countA = a.get()->refCount;
    mesh.buildBatches();
    ASSERT_EQ(mesh.batchCount(), 3);
    // The batch adds one reference to a, however many triangles use it.
    EXPECT_EQ(a.get()->refCount, countA + 1);

    struct Expected {
        Shader* shader;
        std::vector<uint32_t> indices;
    } expected[3] = {
        { static_cast<Shader*>(a.get()), { 0, 1, 2, 1, 2, 0, 0, 1, 2 } },
        { static_cast<Shader*>(b.get()), { 2, 0, 1 } },
        { nullptr, { 1, 2, 0, 2, 0, 1 } },
    };
    for (int i = 0; i < 3; ++i) {
        MeshBatch* batch = mesh.batch(i);
        EXPECT_EQ(batch->getShader(), expected[i].shader) << i;
        ASSERT_EQ(batch->count, int(expected[i].indices.size())) << i;
        // Each batch's index array is sized exactly to its triangles.
        EXPECT_EQ(batch->capacity, batch->count);
        EXPECT_EQ(std::vector<uint32_t>(batch->indices, batch->indices + batch->count), expected[i].indices) << i;
    }
}

TEST_F(MeshTest, ManyShadersBatchAsAPlainWalkDoes)
{
    // 3,000 triangles over 700 shaders (and none), in a scattered order
    // with repeats far apart, beside the grouping done by hand with a
    // linear search over the batches made so far.
    std::vector<Ref> shaders(700);
    for (size_t s = 0; s < shaders.size(); ++s)
        shaders[s] = registeredShader("many." + std::to_string(s));
    Mesh mesh;
    mesh.allocate(5, 3000);
    for (int i = 0; i < 5; ++i)
        mesh.addVertex(vertexAt(float(i), float(i * i), 0));
    uint32_t random = 12345;
    for (int t = 0; t < 3000; ++t) {
        random = random * 1103515245u + 12345u;
        // pick runs from 0 to 700; a pick of 700 gives a triangle with no shader.
        const size_t pick = (random >> 16) % (shaders.size() + 1);
        mesh.addTriangle(triangleOf(t % 5, (t + 1) % 5, (t + 3) % 5, pick < shaders.size() ? shaders[pick] : Ref()));
    }
    mesh.buildBatches();

    struct PlainBatch {
        const Shader* shader;
        std::vector<uint32_t> indices;
    };
    std::vector<PlainBatch> plain;
    // The reference keeps batches in first-use order and appends each triangle's three indices to
    // its shader's batch.
    for (int t = 0; t < mesh.triangleCount(); ++t) {
        const Triangle& triangle = mesh.triangles[t];
        PlainBatch* found = nullptr;
        for (PlainBatch& batch : plain) {
            if (batch.shader == triangle.getShader()) {
                found = &batch;
                break;
            }
        }
        if (!found) {
            plain.push_back(PlainBatch{ triangle.getShader(), {} });
            found = &plain.back();
        }
        for (int corner = 0; corner < 3; ++corner)
            found->indices.push_back(uint32_t(triangle.vertexIndex[corner]));
    }
    ASSERT_EQ(mesh.batchCount(), int(plain.size()));
    for (size_t b = 0; b < plain.size(); ++b) {
        const MeshBatch* batch = mesh.batch(int(b));
        EXPECT_EQ(batch->getShader(), plain[b].shader) << b;
        // Capacity must match the reference count exactly, not merely hold the indices.
        EXPECT_EQ(batch->capacity, int(plain[b].indices.size())) << b;
        EXPECT_EQ(std::vector<uint32_t>(batch->indices, batch->indices + batch->count), plain[b].indices) << b;
    }
}

TEST_F(MeshTest, QuadTangents)
{
    struct Case {
        const char* name;
        bool mirrored;
        float tangent[3];
        float binormal[3];
    } cases[] = {
        { "v = y: both negated", false, { -1, 0, 0 }, { 0, 1, 0 } },
        { "v = 1 - y: kept", true, { -1, 0, 0 }, { 0, -1, 0 } },
    };
    for (const Case& c : cases) {
        Mesh mesh;
        mesh.setFlags(MESH_NORMALS | MESH_TEXCOORDS0);
        mesh.allocate(4, 2);
        // A unit quad in z = 0 facing +z, split into (0, 1, 2) and (0, 2, 3). Both triangles share
        // one flat mapping, so all four vertices get the same tangent and binormal.
        const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        for (const auto& corner : corners) {
            Vertex vertex = vertexAt(corner[0], corner[1], 0);
            vertex.normal[2] = 1.0f;
            // Mirroring v as 1 - y flips only the binormal; the tangent stays -x in both cases.
            mesh.addVertex(vertex, TexCoord{ corner[0], c.mirrored ? 1.0f - corner[1] : corner[1] });
        }
        mesh.addTriangle(triangleOf(0, 1, 2));
        mesh.addTriangle(triangleOf(0, 2, 3));
        mesh.computeTangents();
        // computeTangents sets MESH_TANGENTS itself and fills one entry per vertex, although the
        // flag was not set before allocate.
        EXPECT_TRUE(mesh.hasFlag(MESH_TANGENTS));
        ASSERT_EQ(mesh.tangents.getCount(), 4) << c.name;
        for (int i = 0; i < 4; ++i) {
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(mesh.tangents[i].tangent[axis], c.tangent[axis], 1e-6f) << c.name << " vertex " << i;
                EXPECT_NEAR(mesh.tangents[i].binormal[axis], c.binormal[axis], 1e-6f) << c.name << " vertex " << i;
            }
        }
    }
}

TEST_F(MeshTest, TangentsWithoutCoordinatesStayZero)
{
    Mesh mesh;
    fillCube(mesh);
    mesh.computeVertexNormals();
    mesh.computeTangents();
    // Without set 0 there are no coordinates to work from, yet one zeroed entry per vertex is
    // still made.
    ASSERT_EQ(mesh.tangents.getCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mesh.tangents[i].tangent[0], 0.0f);
}
