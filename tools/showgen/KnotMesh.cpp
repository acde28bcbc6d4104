/*
 * Sweeps a circle of TUBE_RADIUS along a torus knot. Each of the KNOT_SEGMENTS centres gets a
 * frame built from a numerical tangent and the centre's own direction. KNOT_RINGS vertices are
 * placed around each centre. Neighbouring rings are then joined with quads through addQuad, the
 * indices wrapping so the tube closes. writeKnot hands buildKnot to saveMesh.
 */
#include "KnotMesh.h"

#include "MeshBuilding.h"

#include "mesh/Mesh.h"
#include "mesh/ShaderByName.h"

#include <cmath>

namespace {
constexpr float PI = 3.14159265358979f;
constexpr float TUBE_RADIUS = 0.17f;
constexpr float KNOT_SIZE = 0.6f;

Vector3 knotPoint(float t)
{
    // As t runs once round, the curve circles the y axis twice while its radius and height swing
    // three times; the radius stays between 0.33 and 0.87 and the height within ±0.27.
    float ring = KNOT_SIZE * (1.0f + 0.45f * std::cos(3.0f * t));
    return Vector3(ring * std::cos(2.0f * t), KNOT_SIZE * 0.45f * std::sin(3.0f * t), ring * std::sin(2.0f * t));
}

Vector3 scaled(const Vector3& v, float k)
{
    return Vector3(v.x * k, v.y * k, v.z * k);
}

Vector3 sum(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
}

void buildKnot(Mesh& mesh)
{
    mesh.setFlags(MESH_NEW | MESH_NORMALS | MESH_COLOURS | MESH_TEXCOORDS0);
    mesh.allocate(KNOT_SEGMENTS * KNOT_RINGS, 2 * KNOT_SEGMENTS * KNOT_RINGS);
    for (int s = 0; s < KNOT_SEGMENTS; ++s) {
        const float t = 2.0f * PI * float(s) / float(KNOT_SEGMENTS);
        const Vector3 centre = knotPoint(t);
        // A central difference over ±0.001 in t gives the tangent direction.
        Vector3 along = knotPoint(t + 1e-3f).subtract(knotPoint(t - 1e-3f));
        along.normalize();
        // A frame from the tangent and the direction out from the knot's axis.
        Vector3 side = along.cross(centre);
        side.normalize();
        Vector3 up = side.cross(along);
        up.normalize();
        for (int r = 0; r < KNOT_RINGS; ++r) {
            const float around = 2.0f * PI * float(r) / float(KNOT_RINGS);
            const Vector3 normal = sum(scaled(up, std::cos(around)), scaled(side, std::sin(around)));
            const Vector3 position = sum(centre, scaled(normal, TUBE_RADIUS));
            Vertex vertex;
            vertex.position[0] = position.x;
            vertex.position[1] = position.y;
            vertex.position[2] = position.z;
            vertex.normal[0] = normal.x;
            vertex.normal[1] = normal.y;
            vertex.normal[2] = normal.z;
            // The ranges 130..250, 110..230 and 80..240 all stay inside a byte.
            vertex.colour[0] = uint8_t(190 + 60 * std::cos(t));
            vertex.colour[1] = uint8_t(170 + 60 * std::sin(2.0f * t));
            vertex.colour[2] = uint8_t(160 + 80 * std::sin(t));
            // The segment coordinate is stretched eight times as far as the ring coordinate.
            mesh.addVertex(vertex, TexCoord{ mirrored(s, KNOT_SEGMENTS) * 8.0f, mirrored(r, KNOT_RINGS) });
        }
    }
    Ref shader = findOrAddShader(KNOT_SHADER);
    // The % wraps segment KNOT_SEGMENTS to 0 and ring KNOT_RINGS to 0, so the last quads join the
    // first; this gives 576 quads, which fill the 1152 triangles allocated.
    auto index = [](int s, int r) { return (s % KNOT_SEGMENTS) * KNOT_RINGS + (r % KNOT_RINGS); };
    for (int s = 0; s < KNOT_SEGMENTS; ++s) {
        for (int r = 0; r < KNOT_RINGS; ++r) {
            const int quad[4] = { index(s, r), index(s, r + 1), index(s + 1, r + 1), index(s + 1, r) };
            addQuad(mesh, quad, shader);
        }
    }
    mesh.computeBounds();
    mesh.computeFacePlanes();
    mesh.computeTangents();
}

bool writeKnot(const std::string& path)
{
    return saveMesh(path, buildKnot);
}
