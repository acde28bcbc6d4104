/*
 * Builds and draws stencil shadow volumes for a triangle mesh. buildEdges runs once: it links each
 * valid face (with area, unless movingPoints is set) to its edges and neighbouring triangles
 * through an EdgeIndex. Each buildVolume, reached through the point, spot and directional
 * wrappers, marks every face lit or unlit and refills the side-quad and cap arrays of homogeneous
 * points. When enabled, it also fills silhouette-only sides from paired corners.
 * renderShadowVolume then draws those arrays into the stencil buffer with colour and depth writes
 * off.
 */
#include "mesh/EdgeMesh.h"

#include "app/Extensions.h"
#include "core/Logger.h"
#include "mesh/EdgeIndex.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <vector>

namespace {
Vector3 normalized(Vector3 v)
{
    return v.normalize();
}

// Writes value into the first negative slot unless an earlier slot already holds it. With three
// slots set the value is dropped, and a face meeting one neighbour twice keeps an empty slot.
void putFirstUnset(int (&slots)[3], int value)
{
    for (int& slot : slots) {
        if (slot == value)
            return;
        if (slot < 0) {
            slot = value;
            return;
        }
    }
}

bool pairwiseDistinctAndSet(const int (&values)[3])
{
    return values[0] >= 0 && values[1] >= 0 && values[2] >= 0 && values[0] != values[1]
        && values[0] != values[2] && values[1] != values[2];
}
}

bool EdgeMesh::allocate(int vertexCount, int triangleCount)
{
    // The edge arrays are sized by buildEdges, from the triangles it keeps.
    bool result = Mesh::allocate(vertexCount, triangleCount);
    if (result)
        flags |= MESH_EDGES;
    return result;
}

// Indices must be in range and pairwise distinct, so every edge joins two different vertices.
bool EdgeMesh::isFace(const Triangle& triangle) const
{
    const int* v = triangle.vertexIndex;
    const int count = vertexCount();
    for (int j = 0; j < 3; ++j) {
        if (v[j] < 0 || v[j] >= count)
            return false;
    }
    return v[0] != v[1] && v[0] != v[2] && v[1] != v[2];
}

bool EdgeMesh::hasArea(const Triangle& triangle) const
{
    // No area: the face plane has a zero normal and faces no light.
    const int* v = triangle.vertexIndex;
    const Vector3 n = Plane::sidesCross(positionOf(v[0]), positionOf(v[1]), positionOf(v[2]));
    // Only an exactly zero cross product counts as no area; tiny slivers keep their edges.
    return n.x != 0.0f || n.y != 0.0f || n.z != 0.0f;
}

bool EdgeMesh::getsEdges(const Triangle& triangle) const
{
    // With movingPoints set, faces without area still get edges, and buildVolume tests their area
    // on each build instead.
    return isFace(triangle) && (movingPoints || hasArea(triangle));
}

void EdgeMesh::buildEdges()
{
    // followMovingPoints empties edgeTriangles before calling, which is what lets a rebuild past
    // this check.
    if (edgeTriangles.getCount() > 0)
        return; // built before
    const int count = triangles.getCount();
    int faces = 0;
    leftOutForArea = 0;
    for (int i = 0; i < count; ++i) {
        if (getsEdges(triangles[i]))
            ++faces;
        else if (isFace(triangles[i]))
            ++leftOutForArea;
    }
    if (faces < count && Logger::instance)
        Logger::instance->printf("%d of %d triangles are degenerate and have no edges", count - faces, count);
    // Three edges, three quads of side points and one cap triangle at most
    // per face; an array's pages are touched only as it fills.
    if (faces == 0 || faces > (INT32_MAX - 1) / 12)
        return;
    // Worst case per face is three new edges, twelve side points (three quads when lit) and three
    // cap points, so no add in a build is dropped once these reserves succeed. The guard keeps
    // 12·faces within INT32_MAX; for example, 178956970 faces give 2147483640 points.
    edgeTriangles.reserve(faces);
    edges.reserve(3 * faces);
    shadowSides.reserve(12 * faces);
    shadowCaps.reserve(3 * faces);
    for (int i = 0; i < count; ++i) {
        if (!getsEdges(triangles[i]))
            continue;
        EdgeTriangle entry;
        entry.triangle = &triangles[i];
        edgeTriangles.add(entry);
    }

    // Each edge is found by its two vertices; the first corner that joins
    // a pair makes its edge, so ids follow the corners' order.
    EdgeIndex index(edges, 3 * faces / 2);
    // Edges and neighbours store indices into triangles, not into edgeTriangles.
    auto indexOf = [this](const EdgeTriangle& entry) { return int(entry.triangle - triangles.data()); };
    // A closed mesh shares each edge between two faces, hence the 3·faces/2 sizing above: a closed
    // 12-triangle cube has 18 edges.
    for (int k = 0; k < faces; ++k) {
        EdgeTriangle& entry = edgeTriangles[k];
        const int* corner = entry.triangle->vertexIndex;
        for (int j = 0; j < 3; ++j) {
            int a = corner[j], b = corner[(j + 1) % 3];
            const int id = index.findOrAppend(a, b);
            putFirstUnset(entry.edge, id);
            Edge& edge = edges[id];
            // The first face on an edge fills triangle[0] and any later face writes triangle[1],
            // so with three or more faces only the last is kept.
            if (edge.triangle[0] < 0)
                edge.triangle[0] = indexOf(entry);
            else
                edge.triangle[1] = indexOf(entry);
        }
    }

    for (int k = 0; k < faces; ++k) {
        EdgeTriangle& entry = edgeTriangles[k];
        for (int id : entry.edge) {
            if (id < 0)
                continue;
            const Edge& edge = edges[id];
            // This is the face across the edge; a border edge leaves other negative, and no
            // neighbour is added.
            int other = edge.triangle[0] == indexOf(entry) ? edge.triangle[1] : edge.triangle[0];
            if (other >= 0)
                putFirstUnset(entry.neighbour, other);
        }
    }

    int invalidEdges = 0;
    for (int e = 0; e < edges.getCount(); ++e) {
        const Edge& edge = edges[e];
        bool valid = edge.id >= 0 && edge.vertex[0] >= 0 && edge.vertex[1] >= 0 && edge.triangle[0] >= 0
            && edge.triangle[1] >= 0 && edge.vertex[0] != edge.vertex[1] && edge.triangle[0] != edge.triangle[1];
        if (!valid)
            ++invalidEdges;
    }
    int invalidTriangles = 0;
    for (int k = 0; k < faces; ++k) {
        const EdgeTriangle& entry = edgeTriangles[k];
        if (!pairwiseDistinctAndSet(entry.edge) || !pairwiseDistinctAndSet(entry.neighbour))
            ++invalidTriangles;
    }
    if ((invalidEdges || invalidTriangles) && Logger::instance) {
        Logger::instance->printf("%d of %d edges are not valid", invalidEdges, edges.getCount());
        Logger::instance->printf("%d of %d edge triangles are not valid", invalidTriangles, faces);
    }
}

void EdgeMesh::followMovingPoints()
{
    // Runs once. A rebuild is needed only if buildEdges left out zero-area faces, which getsEdges
    // now admits. Counts are reset with storage kept, and twinCorner is cleared so corners are
    // paired again.
    if (movingPoints)
        return;
    movingPoints = true;
    if (leftOutForArea == 0)
        return;
    edges.resetCount();
    edgeTriangles.resetCount();
    shadowSides.resetCount();
    shadowCaps.resetCount();
    silhouetteSides.resetCount();
    silhouetteBuilt = false;
    twinCorner.clear();
    buildEdges();
}

void EdgeMesh::buildVolume(Light kind, const Vector3& light, const Vector3& direction, float k)
{
    shadowSides.resetCount();
    shadowCaps.resetCount();
    silhouetteSides.resetCount();
    silhouetteBuilt = false;
    // reportedNoEdgeTriangles keeps the log to one line however many frames follow.
    if (kind == Light::Point && edgeTriangles.getCount() == 0) {
        // Built every frame: report once, never block the frame.
        if (!reportedNoEdgeTriangles && Logger::instance)
            Logger::instance->line("no edge triangles");
        reportedNoEdgeTriangles = true;
        return;
    }
    for (int i = 0; i < edgeTriangles.getCount(); ++i) {
        EdgeTriangle& entry = edgeTriangles[i];
        // A face without area in this build counts as unlit and adds neither sides nor caps.
        if (movingPoints && !hasArea(*entry.triangle)) {
            entry.lit = false;
            continue;
        }
        const Plane& plane = entry.triangle->plane;
        switch (kind) {
        case Light::Point:
            // A point light on the plane counts as lit and a spot light on it does not. A
            // directional light lights faces whose normal has a non-negative dot product with
            // direction.
            entry.lit = plane.distance(light) >= 0.0f;
            break;
        case Light::Spot:
            entry.lit = plane.distance(light) > 0.0f;
            break;
        case Light::Directional:
            entry.lit = plane.a * direction.x + plane.b * direction.y + plane.c * direction.z >= 0.0f;
            break;
        }
        const int* corner = entry.triangle->vertexIndex;
        // Every lit face adds a quad for each of its three edges, silhouette or not.
        if (entry.lit) {
            for (int j = 0; j < 3; ++j)
                addSideQuad(shadowSides, kind, corner[j], corner[(j + 1) % 3], light, direction, k);
        }
        // Unlit faces give the far cap from extruded corners, and for point lights lit faces also
        // give the near cap at their own corners. Spot and directional volumes get no near cap.
        if (!entry.lit) {
            for (int j = 0; j < 3; ++j)
                shadowCaps.add(extruded(kind, positionOf(corner[j]), light, direction, k));
        } else if (kind == Light::Point) {
            for (int j = 0; j < 3; ++j)
                shadowCaps.add(atPosition(positionOf(corner[j])));
        }
    }
    if (silhouetteSidesOn && kind != Light::Spot)
        buildSilhouetteSides(kind, light, direction, k);
}

Vector3 EdgeMesh::positionOf(int vertex) const
{
    const float* p = vertices[vertex].position;
    return Vector3(p[0], p[1], p[2]);
}

ShadowPoint EdgeMesh::atPosition(const Vector3& p)
{
    return ShadowPoint{ p.x, p.y, p.z, 1.0f };
}

ShadowPoint EdgeMesh::extruded(Light kind, const Vector3& p, const Vector3& light, const Vector3& direction, float k)
{
    switch (kind) {
    case Light::Point:
        // With w = 0 the point lies at infinity along (1+k)p − k·light; for p = (1,0,0), light at
        // the origin and k = 1 this gives (2,0,0,0).
        return { (1.0f + k) * p.x - k * light.x, (1.0f + k) * p.y - k * light.y, (1.0f + k) * p.z - k * light.z,
            0.0f };
    case Light::Spot: {
        // The point moves k along the normalised sum of the unit vector from the light to p and
        // direction.
        Vector3 away = normalized(p.subtract(light));
        Vector3 offset = normalized(Vector3(away.x + direction.x, away.y + direction.y, away.z + direction.z));
        return { p.x + k * offset.x, p.y + k * offset.y, p.z + k * offset.z, 1.0f };
    }
    case Light::Directional:
        break;
    }
    // Directional lights move p by k against direction: p at the origin, direction (0,1,0) and k =
    // 10 give (0,−10,0,1).
    return { p.x - k * direction.x, p.y - k * direction.y, p.z - k * direction.z, 1.0f };
}

void EdgeMesh::addSideQuad(DynArray<ShadowPoint>& sides, Light kind, int from, int to, const Vector3& light,
                           const Vector3& direction, float k) const
{
    // Corners p, extruded p, extruded q, q follow the edge from → to, so the quad's winding comes
    // from the face's corner order.
    const Vector3 p = positionOf(from), q = positionOf(to);
    sides.add(atPosition(p));
    sides.add(extruded(kind, p, light, direction, k));
    sides.add(extruded(kind, q, light, direction, k));
    sides.add(atPosition(q));
}

void EdgeMesh::findTwinCorners()
{
    const int corners = 3 * edgeTriangles.getCount();
    twinCorner.assign(size_t(corners), -1);
    // Corners by the edge they start (lower vertex, higher vertex): a run of
    // exactly two, one each way, is a pair of twins.
    struct CornerEdge {
        uint64_t edge;
        int corner;
        bool upward;
    };
    std::vector<CornerEdge> byEdge;
    byEdge.reserve(size_t(corners));
    for (int c = 0; c < corners; ++c) {
        const int* vertex = edgeTriangles[c / 3].triangle->vertexIndex;
        const int a = vertex[c % 3], b = vertex[(c % 3 + 1) % 3];
        const uint64_t low = uint32_t(std::min(a, b)), high = uint32_t(std::max(a, b));
        byEdge.push_back({ (low << 32) | high, c, a < b });
    }
    // Ties on the edge are ordered by corner, so the pairing does not depend on how sort orders
    // equal keys.
    std::sort(byEdge.begin(), byEdge.end(),
              [](const CornerEdge& x, const CornerEdge& y) { return x.edge < y.edge || (x.edge == y.edge && x.corner < y.corner); });
    for (size_t i = 0; i < byEdge.size();) {
        size_t end = i + 1;
        while (end < byEdge.size() && byEdge[end].edge == byEdge[i].edge)
            ++end;
        // Border edges (one corner), edges of three or more faces, and two faces wound the same
        // way stay without twins. For triangles (0,1,2) and (2,1,3), corner 1 (1→2) and corner 3
        // (2→1) form the run for key (1,2) and become twins.
        if (end - i == 2 && byEdge[i].upward != byEdge[i + 1].upward) {
            twinCorner[size_t(byEdge[i].corner)] = byEdge[i + 1].corner;
            twinCorner[size_t(byEdge[i + 1].corner)] = byEdge[i].corner;
        }
        i = end;
    }
    // Silhouette quads are never more than the side quads, so the same capacity holds them.
    silhouetteSides.reserve(shadowSides.getCapacity());
}

void EdgeMesh::buildSilhouetteSides(Light kind, const Vector3& light, const Vector3& direction, float k)
{
    if (twinCorner.size() != size_t(3 * edgeTriangles.getCount()))
        findTwinCorners();
    for (int i = 0; i < edgeTriangles.getCount(); ++i) {
        const EdgeTriangle& entry = edgeTriangles[i];
        if (!entry.lit)
            continue;
        const int* corner = entry.triangle->vertexIndex;
        for (int j = 0; j < 3; ++j) {
            const int twin = twinCorner[size_t(3 * i + j)];
            // An edge shared with another lit face lies inside the lit region and gets no quad;
            // border edges and edges with an unlit twin do.
            if (twin >= 0 && edgeTriangles[twin / 3].lit)
                continue;
            addSideQuad(silhouetteSides, kind, corner[j], corner[(j + 1) % 3], light, direction, k);
        }
    }
    silhouetteBuilt = true;
}

void EdgeMesh::buildPointLightVolume(const Vector3& light, float extrusion)
{
    buildVolume(Light::Point, light, Vector3(), extrusion);
}

void EdgeMesh::buildSpotLightVolume(const Vector3& light, const Vector3& direction, float, float extrusion)
{
    buildVolume(Light::Spot, light, direction, extrusion);
}

void EdgeMesh::buildDirectionalLightVolume(const Vector3& direction, float extrusion)
{
    buildVolume(Light::Directional, Vector3(), direction, extrusion);
}

void EdgeMesh::drawPoints(DynArray<ShadowPoint>& points, unsigned mode)
{
    const int count = points.getCount();
    // Empty arrays are skipped, so an array never reserved, which has no storage, is not handed to
    // GL.
    if (count == 0)
        return;
    glVertexPointer(4, GL_FLOAT, 0, points.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    if (GL_EXT_compiled_vertex_array_Flag)
        glLockArraysEXT(0, count);
    glDrawArrays(mode, 0, count);
    if (GL_EXT_compiled_vertex_array_Flag)
        glUnlockArraysEXT();
    glDisableClientState(GL_VERTEX_ARRAY);
}

void EdgeMesh::drawShadowSides()
{
    drawPoints(shadowSides, GL_QUADS);
}

void EdgeMesh::drawShadowCaps()
{
    drawPoints(shadowCaps, GL_TRIANGLES);
}

void EdgeMesh::drawVolumeSides()
{
    if (drawsSilhouetteSides())
        drawPoints(silhouetteSides, GL_QUADS);
    else
        drawShadowSides();
}

void EdgeMesh::drawVolume()
{
    drawVolumeSides();
    drawShadowCaps();
}

void EdgeMesh::renderShadowVolume()
{
    // The saved groups hold the culling, winding, stencil, depth, masks and enables set below, and
    // glPopAttrib restores them.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // With depth writes off and colour masked, the volume changes only the stencil, tested against
    // the depth already in the buffer.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(~0u);

    if (GL_ATI_separate_stencil_Flag) {
        glDisable(GL_CULL_FACE);
        glStencilFunc(GL_ALWAYS, 1, ~0u);
        // Counting on depth failure: a face changes the stencil only where it lies behind the
        // stored depth, and wrapping ops let counts pass below zero without clamping.
        glStencilOpSeparateATI(GL_BACK, GL_KEEP, GL_DECR_WRAP_EXT, GL_KEEP);
        glStencilOpSeparateATI(GL_FRONT, GL_KEEP, GL_INCR_WRAP_EXT, GL_KEEP);
        drawVolume();
        glStencilFunc(GL_ALWAYS, 0, ~0u);
        glStencilOpSeparateATI(GL_FRONT_AND_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
        glEnable(GL_CULL_FACE);
    } else if (GL_EXT_stencil_two_side_Flag == 1) {
        glDisable(GL_CULL_FACE);
        glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        glActiveStencilFaceEXT(GL_FRONT);
        glStencilFunc(GL_ALWAYS, 1, ~0u);
        glStencilOp(GL_KEEP, GL_DECR_WRAP_EXT, GL_KEEP);
        glActiveStencilFaceEXT(GL_BACK);
        glStencilFunc(GL_ALWAYS, 1, ~0u);
        glStencilMask(~0u);
        glStencilOp(GL_KEEP, GL_INCR_WRAP_EXT, GL_KEEP);
        drawVolume();
        glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        glEnable(GL_CULL_FACE);
        glStencilFunc(GL_ALWAYS, 0, ~0u);
    } else {
        glStencilFunc(GL_ALWAYS, 1, ~0u);
        // Without two-sided stencil the volume is drawn twice. Clockwise faces are front in the
        // incrementing pass, and counter-clockwise faces in the decrementing one.
        glFrontFace(GL_CW);
        glStencilOp(GL_KEEP, GL_INCR_WRAP_EXT, GL_KEEP);
        drawVolume();
        glFrontFace(GL_CCW);
        glStencilOp(GL_KEEP, GL_DECR_WRAP_EXT, GL_KEEP);
        drawVolume();
        glStencilFunc(GL_ALWAYS, 0, ~0u);
    }

    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LEQUAL);
    glPopAttrib();
}
