#pragma once

#include "core/List.h"
#include "math/Vector3.h"
#include "core/KeptState.h"
#include "mesh/DynArray.h"
#include "mesh/Triangle.h"
#include "mesh/Vertex.h"

#include <cstdint>
#include <string>

struct MeshBatch;

// The 16-bit flag word of every mesh: which streams it has, how it is drawn.
enum MeshFlags : uint16_t {
    MESH_NORMALS = 0x0001,
    MESH_COLOURS = 0x0002,
    MESH_TEXCOORDS0 = 0x0010, // set s is MESH_TEXCOORDS0 << s
    MESH_TEXCOORDS1 = 0x0020,
    MESH_TEXCOORDS2 = 0x0040,
    MESH_TEXCOORDS3 = 0x0080,
    MESH_TANGENTS = 0x0100,
    MESH_EDGES = 0x0200,
    MESH_STATIC = 0x1000,
    MESH_NEW = 0x2000,
};

constexpr int MESH_TEXCOORD_SETS = 4;

// A triangle mesh: vertices, up to four texture-coordinate sets, tangent
// space, triangles with counted shaders and the per-shader index batches.
class Mesh {
public:
    Mesh();
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Sizes the arrays by the flags; false when the mesh already holds a
    // vertex or a triangle, or a count is not positive.
    virtual bool allocate(int vertexCount, int triangleCount);
    virtual void enableArrays();
    virtual void draw(bool applyShaders);
    virtual void drawOpaque(bool applyShaders);
    virtual void drawBlended(bool applyShaders);
    virtual void disableArrays();

    // Each append on its own; the result is the vertex count minus one.
    int addVertex(const Vertex& vertex);
    int addVertex(const Vertex& vertex, const TexCoord& tc0);
    int addVertex(const Vertex& vertex, const TexCoord& tc0, const TexCoord& tc1);
    int addVertex(const Vertex& vertex, const TexCoord& tc0, const TexCoord& tc1, const TexCoord& tc2);
    int addVertex(const Vertex& vertex, const TexCoord& tc0, const TexCoord& tc1, const TexCoord& tc2,
        const TexCoord& tc3);
    int addTriangle(const Triangle& triangle);

    void setName(const std::string& n) { name = n; }
    const std::string& getName() const { return name; }
    void setAlias(const std::string& a) { alias = a; }
    const std::string& getAlias() const { return alias; }
    uint16_t getFlags() const { return flags; }
    void setFlags(uint16_t f) { flags = f; }
    bool hasFlag(uint16_t bit) const { return (flags & bit) != 0; }

    // Needs one vertex.
    void computeBounds();
    void computeFacePlanes();
    // Sums the face planes' normals per vertex; run after computeFacePlanes.
    void computeVertexNormals();
    // Groups the triangles by shader in first-use order; run once.
    void buildBatches();
    // Needs texture-coordinate set 0 and final normals.
    void computeTangents();

    // The vertices and the triangles' planes as they are now, for a caller
    // that changes them and must put them back; a vertex buffer filled since
    // is filled again at the next draw, from the vertices then.
    KeptState keepGeometry();

    int vertexCount() const { return vertices.getCount(); }
    int triangleCount() const { return triangles.getCount(); }
    int batchCount() const { return batches.count; }
    MeshBatch* batch(int index) const;

    uint16_t flags = MESH_NEW | MESH_NORMALS;
    std::string name;
    std::string alias;
    DynArray<Vertex> vertices;
    DynArray<TexCoord> texCoords[MESH_TEXCOORD_SETS];
    DynArray<TangentSpace> tangents;
    DynArray<Triangle> triangles;
    List batches; // owned MeshBatch
    Vector3 boundsMin;
    Vector3 boundsMax;
    unsigned textureUnits[MESH_TEXCOORD_SETS];

    // Vertex buffer objects of static meshes, built on first use; the
    // vertices are copied in at the first draw after it is built or after
    // geometry kept before it was filled is put back.
    unsigned vertexBuffer = 0;
    bool vertexBufferFilled = false;
    int vertexStride = 0;
    // Position, normal, colour, sets 0 to 3, tangent, binormal.
    uint32_t attributeOffsets[9] = {};
    unsigned elementBuffer = 0;

private:
    bool usesBuffers() const;
    void enableClientArrays();
    void enableBufferArrays();
    void fillVertexBuffer();
    void buildElementBuffer();
    void drawBatch(MeshBatch* batch, bool applyShaders);
};
