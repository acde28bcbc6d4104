/*
 * Builds and prepares a triangle mesh's geometry. Arrays are sized by the flags and filled by
 * appends. Derived data then follows in order: face planes from positions, vertex normals from
 * those planes, tangents from the normals and texture set 0, and bounds from positions.
 * buildBatches groups triangle indices into one owned MeshBatch per shader, and the destructor
 * frees these along with any buffer objects. keepGeometry copies the arrays into a shared snapshot
 * and returns a closure that writes them back and restores the vertex-buffer filled state.
 */
#include "mesh/Mesh.h"

#include "app/Extensions.h"
#include "mesh/MeshBatch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace {
Vector3 positionOf(const Vertex& vertex)
{
    return Vector3(vertex.position[0], vertex.position[1], vertex.position[2]);
}

// Scales v to unit length in place; a zero vector is left as it is, so a degenerate face or an
// unused vertex gives a zero normal rather than NaNs.
void normalize3(float* v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}
}

// Set s defaults to texture unit GL_TEXTURE0_ARB + s, so set 2 uses unit 2; the drawing code and
// copies read these units.
Mesh::Mesh()
{
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s)
        textureUnits[s] = GL_TEXTURE0_ARB + s;
}

Mesh::~Mesh()
{
    // Batches sit in the list as untyped values, so each is cast back before delete; freeNodes
    // then drops the nodes themselves.
    for (ListNode* node = batches.first; node; node = node->next)
        delete static_cast<MeshBatch*>(node->value);
    batches.freeNodes();
    // A buffer name of 0 was never generated, so only generated names are deleted, and only when
    // the extension is present.
    if (GL_ARB_vertex_buffer_object_Flag) {
        if (elementBuffer)
            glDeleteBuffersARB(1, &elementBuffer);
        if (vertexBuffer)
            glDeleteBuffersARB(1, &vertexBuffer);
    }
}

bool Mesh::allocate(int vertexCount, int triangleCount)
{
    // Only an empty mesh is sized: an existing vertex or triangle makes this return false before
    // anything is reserved.
    if (vertices.getCount() > 0 || triangles.getCount() > 0)
        return false;
    if (vertexCount <= 0 || triangleCount <= 0)
        return false;
    // Every reserve still runs after one fails, because ok sits on the right of each &&; the
    // result is false if any failed. Set s is reserved only when bit MESH_TEXCOORDS0 << s is set,
    // so set 2 tests 0x0040.
    bool ok = vertices.reserve(vertexCount);
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        if (hasFlag(uint16_t(MESH_TEXCOORDS0 << s)))
            ok = texCoords[s].reserve(vertexCount) && ok;
    }
    if (hasFlag(MESH_TANGENTS))
        ok = tangents.reserve(vertexCount) && ok;
    ok = triangles.reserve(triangleCount) && ok;
    return ok;
}

// The returned index is what a triangle stores in vertexIndex to refer to this vertex.
int Mesh::addVertex(const Vertex& vertex)
{
    vertices.add(vertex);
    return vertices.getCount() - 1;
}

// Each overload appends its highest set and delegates downward. Sets stay index-aligned with
// vertices only if every vertex is added through an overload covering the same sets.
int Mesh::addVertex(const Vertex& vertex, const TexCoord& tc0)
{
    texCoords[0].add(tc0);
    return addVertex(vertex);
}

int Mesh::addVertex(const Vertex& vertex, const TexCoord& tc0, const TexCoord& tc1)
{
    texCoords[1].add(tc1);
    return addVertex(vertex, tc0);
}

int Mesh::addVertex(const Vertex& vertex, const TexCoord& tc0, const TexCoord& tc1, const TexCoord& tc2)
{
    texCoords[2].add(tc2);
    return addVertex(vertex, tc0, tc1);
}

int Mesh::addVertex(const Vertex& vertex, const TexCoord& tc0, const TexCoord& tc1, const TexCoord& tc2,
    const TexCoord& tc3)
{
    texCoords[3].add(tc3);
    return addVertex(vertex, tc0, tc1, tc2);
}

int Mesh::addTriangle(const Triangle& triangle)
{
    triangles.add(triangle);
    return triangles.getCount() - 1;
}

// Walks from the head: an index past the end gives nullptr, and a negative index gives the first
// batch.
MeshBatch* Mesh::batch(int index) const
{
    ListNode* node = batches.first;
    for (int i = 0; node && i < index; ++i)
        node = node->next;
    return node ? static_cast<MeshBatch*>(node->value) : nullptr;
}

// An empty mesh keeps its previous bounds. The else-if is enough, because low never exceeds high,
// so a value below low cannot also lie above high.
void Mesh::computeBounds()
{
    if (vertices.getCount() == 0)
        return;
    float low[3], high[3];
    for (int axis = 0; axis < 3; ++axis)
        low[axis] = high[axis] = vertices[0].position[axis];
    for (int i = 1; i < vertices.getCount(); ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            float value = vertices[i].position[axis];
            if (value < low[axis])
                low[axis] = value;
            else if (value > high[axis])
                high[axis] = value;
        }
    }
    boundsMin = Vector3(low[0], low[1], low[2]);
    boundsMax = Vector3(high[0], high[1], high[2]);
}

// Each plane comes from the corner positions in stored order, so the winding decides which way its
// normal faces. Every vertexIndex must be below the vertex count.
void Mesh::computeFacePlanes()
{
    for (int i = 0; i < triangles.getCount(); ++i) {
        Triangle& triangle = triangles[i];
        triangle.plane.fromPoints(positionOf(vertices[triangle.vertexIndex[0]]),
            positionOf(vertices[triangle.vertexIndex[1]]), positionOf(vertices[triangle.vertexIndex[2]]));
    }
}

namespace {

// Copies only the counted items, not spare capacity.
template <class T>
std::vector<T> copyOf(const DynArray<T>& items)
{
    return std::vector<T>(items.data(), items.data() + items.getCount());
}

// The counts stay: nothing that draws adds vertices or triangles.
template <class T>
void copyBack(const std::vector<T>& kept, DynArray<T>& items)
{
    // Writes back min(kept size, current count) items, so it never writes past the array's count.
    std::copy_n(kept.begin(), std::min(kept.size(), size_t(items.getCount())), items.data());
}

} // namespace

// The snapshot lives in a shared_ptr so copies of the closure share one copy. The closure holds
// this, so it must run while the mesh still exists. filled is captured by value: putting back a
// false value makes the next draw refill the vertex buffer.
KeptState Mesh::keepGeometry()
{
    struct Kept {
        std::vector<Vertex> vertices;
        std::vector<TexCoord> texCoords[MESH_TEXCOORD_SETS];
        std::vector<Triangle> triangles;
    };
    auto kept = std::make_shared<Kept>();
    kept->vertices = copyOf(vertices);
    for (int set = 0; set < MESH_TEXCOORD_SETS; ++set)
        kept->texCoords[set] = copyOf(texCoords[set]);
    kept->triangles = copyOf(triangles);
    return [this, kept, filled = vertexBufferFilled] {
        vertexBufferFilled = filled;
        copyBack(kept->vertices, vertices);
        for (int set = 0; set < MESH_TEXCOORD_SETS; ++set)
            copyBack(kept->texCoords[set], texCoords[set]);
        copyBack(kept->triangles, triangles);
    };
}

// All normals are cleared first so nothing carries over. Each triangle adds its plane's (a, b, c)
// to its three corners, and each sum is then normalized. For example, faces (0,0,1) and (1,0,0)
// sharing a vertex sum to (1,0,1), which ends at about (0.707, 0, 0.707).
void Mesh::computeVertexNormals()
{
    for (int i = 0; i < vertices.getCount(); ++i)
        vertices[i].normal[0] = vertices[i].normal[1] = vertices[i].normal[2] = 0.0f;
    for (int i = 0; i < triangles.getCount(); ++i) {
        const Triangle& triangle = triangles[i];
        for (int corner = 0; corner < 3; ++corner) {
            float* normal = vertices[triangle.vertexIndex[corner]].normal;
            normal[0] += triangle.plane.a;
            normal[1] += triangle.plane.b;
            normal[2] += triangle.plane.c;
        }
    }
    for (int i = 0; i < vertices.getCount(); ++i)
        normalize3(vertices[i].normal);
}

void Mesh::buildBatches()
{
    // Sizes first, then one index array per batch, then the indices.
    std::unordered_map<const Shader*, MeshBatch*> batchOfShader;
    // Existing batches are registered first, so triangles using their shader extend them instead
    // of starting new ones.
    for (ListNode* node = batches.first; node; node = node->next) {
        MeshBatch* batch = static_cast<MeshBatch*>(node->value);
        batchOfShader.emplace(batch->getShader(), batch);
    }
    for (int i = 0; i < triangles.getCount(); ++i) {
        const Triangle& triangle = triangles[i];
        // operator[] inserts a null entry for an unseen shader, which is then replaced by a new
        // batch appended to the list, so list order is order of first use. Triangles with no
        // shader share the null key and get one batch.
        MeshBatch*& batch = batchOfShader[triangle.getShader()];
        if (batch) {
            batch->capacity += 3;
        } else {
            batch = new MeshBatch;
            batch->shader = triangle.shader;
            batch->capacity = 3;
            batches.pushBack(batch);
        }
    }
    for (ListNode* node = batches.first; node; node = node->next) {
        MeshBatch* batch = static_cast<MeshBatch*>(node->value);
        // The trailing () zero-fills the new array.
        batch->indices = new uint32_t[size_t(batch->capacity)]();
    }
    for (int i = 0; i < triangles.getCount(); ++i) {
        const Triangle& triangle = triangles[i];
        MeshBatch* batch = batchOfShader[triangle.getShader()];
        // The count check keeps writes inside the capacity counted in the first pass.
        for (int corner = 0; corner < 3 && batch->count < batch->capacity; ++corner)
            batch->indices[batch->count++] = uint32_t(triangle.vertexIndex[corner]);
    }
}

// Each face's t and b come from its two edges weighted by the texture-coordinate differences. Both
// are normalized, then both are negated when t × b points away from the first corner's normal. The
// face's pair is added to all three corners, and the sums are normalized at the end.
void Mesh::computeTangents()
{
    flags |= MESH_TANGENTS;
    const int count = vertices.getCount();
    if (tangents.getCount() == 0)
        tangents.reserve(count);
    // Appends count zero entries for the face vectors to accumulate into.
    for (int i = 0; i < count; ++i)
        tangents.add(TangentSpace());

    // Without set 0 every coordinate counts as (0, 0): the tangents stay zero.
    const DynArray<TexCoord>& set0 = texCoords[0];
    // Set 0 counts as present when its capacity covers every vertex index.
    const bool haveSet0 = set0.getCapacity() >= count;
    auto uv = [&](int vertex) { return haveSet0 ? set0[vertex] : TexCoord(); };
    for (int i = 0; i < triangles.getCount(); ++i) {
        const int* index = triangles[i].vertexIndex;
        const Vertex& v0 = vertices[index[0]];
        const Vertex& v1 = vertices[index[1]];
        const Vertex& v2 = vertices[index[2]];
        float e1[3], e2[3];
        for (int axis = 0; axis < 3; ++axis) {
            e1[axis] = v1.position[axis] - v0.position[axis];
            e2[axis] = v2.position[axis] - v0.position[axis];
        }
        const TexCoord c0 = uv(index[0]), c1 = uv(index[1]), c2 = uv(index[2]);
        float ds1 = c1.u - c0.u;
        float dt1 = c1.v - c0.v;
        float ds2 = c2.u - c0.u;
        float dt2 = c2.v - c0.v;
        float t[3], b[3];
        for (int axis = 0; axis < 3; ++axis) {
            t[axis] = dt2 * e1[axis] - dt1 * e2[axis];
            b[axis] = ds2 * e1[axis] - ds1 * e2[axis];
        }
        normalize3(t);
        normalize3(b);
        Vector3 cross = Vector3(t[0], t[1], t[2]).cross(Vector3(b[0], b[1], b[2]));
        const float* n = v0.normal;
        // A negative dot product with v0's normal is what triggers the negation; normals must
        // already be final for this test to mean anything.
        if (cross.x * n[0] + cross.y * n[1] + cross.z * n[2] < 0.0f) {
            for (int axis = 0; axis < 3; ++axis) {
                t[axis] = -t[axis];
                b[axis] = -b[axis];
            }
        }
        for (int corner = 0; corner < 3; ++corner) {
            TangentSpace& space = tangents[index[corner]];
            for (int axis = 0; axis < 3; ++axis) {
                space.tangent[axis] += t[axis];
                space.binormal[axis] += b[axis];
            }
        }
    }
    // A shared vertex ends with the normalized sum of its faces' vectors, and a zero sum stays
    // zero.
    for (int i = 0; i < tangents.getCount(); ++i) {
        normalize3(tangents[i].tangent);
        normalize3(tangents[i].binormal);
    }
}
