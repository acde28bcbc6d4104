#pragma once

#include "math/Vector3.h"
#include "mesh/Mesh.h"

// An edge between two vertices and the triangles on either side.
struct Edge {
    Edge() = default;
    explicit Edge(int id_) : id(id_) {}
    int id = -1;
    int vertex[2] = { -1, -1 };
    int triangle[2] = { -1, -1 };
};

// A mesh triangle with its edges, its neighbours and whether it faced the
// light in the last shadow-volume build.
struct EdgeTriangle {
    Triangle* triangle = nullptr;
    bool lit = false;
    int edge[3] = { -1, -1, -1 };
    int neighbour[3] = { -1, -1, -1 };
};

// A homogeneous point of a shadow volume; w = 0 lies at infinity.
struct ShadowPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// A mesh that knows its edges and builds stencil shadow volumes for one
// light, in its own object space, counted with the depth-fail method.
class EdgeMesh : public Mesh {
public:
    EdgeMesh() = default;
    ~EdgeMesh() override = default;

    // Mesh::allocate, then the edge flag.
    bool allocate(int vertexCount, int triangleCount) override;

    // Edges, edge triangles and neighbours, once the triangles are final;
    // logs how many are not valid (open or non-manifold meshes). Degenerate
    // triangles (two corners on one vertex, or a corner outside the
    // vertices) cover no pixel and cast no shadow: they get no edge
    // triangle, and the arrays are sized by the triangles kept.
    void buildEdges();

    void buildPointLightVolume(const Vector3& light, float extrusion);
    // The cone angle does not enter the geometry.
    void buildSpotLightVolume(const Vector3& light, const Vector3& direction, float coneAngle, float extrusion);
    void buildDirectionalLightVolume(const Vector3& direction, float extrusion);

    // Stencil pass of the last built volume.
    void renderShadowVolume();
    void drawShadowSides();
    void drawShadowCaps();

    DynArray<Edge> edges;
    DynArray<EdgeTriangle> edgeTriangles;
    DynArray<ShadowPoint> shadowSides;
    DynArray<ShadowPoint> shadowCaps;

private:
    enum class Light { Point, Spot, Directional };
    bool isFace(const Triangle& triangle) const;
    void buildVolume(Light kind, const Vector3& light, const Vector3& direction, float extrusion);
    void drawPoints(DynArray<ShadowPoint>& points, unsigned mode);
    void drawVolume();

    // The empty-mesh report of the point build is logged once.
    bool reportedNoEdgeTriangles = false;
};
