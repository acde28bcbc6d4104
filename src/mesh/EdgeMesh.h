#pragma once

#include "math/Vector3.h"
#include "mesh/Mesh.h"

#include <vector>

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
    // triangles (two corners on one vertex, a corner outside the vertices,
    // or corners that span no area, so that the face plane's normal is zero
    // and faces no light) cover no pixel and cast no shadow: they get no
    // edge triangle (unless the points move, below), and the arrays are
    // sized by the triangles kept. Each edge is found in expected constant
    // time, the first edge in the list that joins the corner's two vertices.
    void buildEdges();

    // For a mesh whose points move after its edges are built (lazy points,
    // deformers): from now on every triangle of three distinct vertices has
    // edges whatever its area (the edges are built again when some were
    // left out for want of area), and each volume build leaves out the
    // triangles that have no area as the points stand at that build.
    void followMovingPoints();

    void buildPointLightVolume(const Vector3& light, float extrusion);
    // The cone angle does not enter the geometry.
    void buildSpotLightVolume(const Vector3& light, const Vector3& direction, float coneAngle, float extrusion);
    void buildDirectionalLightVolume(const Vector3& direction, float extrusion);

    // Stencil pass of the last built volume.
    void renderShadowVolume();
    void drawShadowSides();
    void drawShadowCaps();

    // The volume's sides as the stencil pass and the shadow fill draw them:
    // all of shadowSides, or, when silhouette sides are on and the last
    // build was a point or directional one, only silhouetteSides. An edge
    // that two lit triangles share (wound opposite ways) gives two quads
    // of the same four points in opposite order: their counts cancel and
    // they lie inside the volume, so leaving them out changes no count,
    // and no pixel of the fill as long as the camera's near plane is clear
    // of the volume (the caller's test). Spot quads are not planar: a spot
    // build always draws every side.
    void setSilhouetteSides(bool on) { silhouetteSidesOn = on; }
    bool drawsSilhouetteSides() const { return silhouetteSidesOn && silhouetteBuilt; }
    void drawVolumeSides();

    DynArray<Edge> edges;
    DynArray<EdgeTriangle> edgeTriangles;
    DynArray<ShadowPoint> shadowSides;
    DynArray<ShadowPoint> shadowCaps;
    // The side quads of the last point or directional build that have no
    // lit twin: the silhouette edges (and every edge without a twin).
    DynArray<ShadowPoint> silhouetteSides;

private:
    enum class Light { Point, Spot, Directional };
    // Three distinct corners among the vertices.
    bool isFace(const Triangle& triangle) const;
    bool hasArea(const Triangle& triangle) const;
    // A face with area, or any face of a mesh whose points move.
    bool getsEdges(const Triangle& triangle) const;
    void buildVolume(Light kind, const Vector3& light, const Vector3& direction, float extrusion);
    Vector3 positionOf(int vertex) const;
    static ShadowPoint atPosition(const Vector3& p);
    // X(p) of the light kind: the point extruded away from the light.
    static ShadowPoint extruded(Light kind, const Vector3& p, const Vector3& light, const Vector3& direction,
                                float extrusion);
    // The quad of the edge from one vertex to the other: p, X(p), X(q), q.
    void addSideQuad(DynArray<ShadowPoint>& sides, Light kind, int from, int to, const Vector3& light,
                     const Vector3& direction, float extrusion) const;
    void drawPoints(DynArray<ShadowPoint>& points, unsigned mode);
    void drawVolume();
    // For every corner of every edge triangle (3·k + j, the edge from
    // corner j to corner j + 1), the corner wound the other way along the
    // same two vertices when exactly those two corners share the edge; −1
    // otherwise. Found once, at the first silhouette build.
    void findTwinCorners();
    void buildSilhouetteSides(Light kind, const Vector3& light, const Vector3& direction, float extrusion);

    // The empty-mesh report of the point build is logged once.
    bool reportedNoEdgeTriangles = false;
    bool movingPoints = false;
    // Faces that the last edge build left out for want of area.
    int leftOutForArea = 0;
    std::vector<int> twinCorner;
    bool silhouetteSidesOn = false;
    bool silhouetteBuilt = false;
};
