/*
 * Builds the torus as a grid of TORUS_SEGMENTS by TORUS_RINGS vertices. Neighbouring grid points
 * are then joined into quads whose indices wrap at both seams, so no seam vertex is duplicated.
 * Bounds, face planes and tangents are computed only after all faces exist. writeTorus passes
 * buildTorus to saveMesh.
 */
#include "TorusMesh.h"

#include "MeshBuilding.h"

#include "mesh/Mesh.h"
#include "mesh/ShaderByName.h"

#include <cmath>

namespace {
constexpr float MAJOR_RADIUS = 1.0f;
constexpr float MINOR_RADIUS = 0.4f;
constexpr float PI = 3.14159265358979f;
}

void buildTorus(Mesh& mesh)
{
    mesh.setFlags(MESH_NEW | MESH_NORMALS | MESH_COLOURS | MESH_TEXCOORDS0);
    // Reserves one vertex per grid point, 48 times 24 = 1152, and a second count of twice that,
    // 2304.
    mesh.allocate(TORUS_SEGMENTS * TORUS_RINGS, 2 * TORUS_SEGMENTS * TORUS_RINGS);
    for (int s = 0; s < TORUS_SEGMENTS; ++s) {
        const float around = 2.0f * PI * float(s) / float(TORUS_SEGMENTS);
        for (int r = 0; r < TORUS_RINGS; ++r) {
            const float tube = 2.0f * PI * float(r) / float(TORUS_RINGS);
            // The normal is the unit direction away from the tube's centre circle. The position
            // adds MINOR_RADIUS times the normal to the point on that circle, so s = 0, r = 0
            // gives (1.4, 0, 0).
            const float nx = std::cos(tube) * std::cos(around), ny = std::sin(tube), nz = std::cos(tube) * std::sin(around);
            Vertex vertex;
            vertex.position[0] = MAJOR_RADIUS * std::cos(around) + MINOR_RADIUS * nx;
            vertex.position[1] = MINOR_RADIUS * ny;
            vertex.position[2] = MAJOR_RADIUS * std::sin(around) + MINOR_RADIUS * nz;
            vertex.normal[0] = nx;
            vertex.normal[1] = ny;
            vertex.normal[2] = nz;
            // Colours map -1 to 1 onto 1 to 255, so a cosine of 1 gives 255 and -1 gives 1.
            vertex.colour[0] = uint8_t(128 + 127 * std::cos(around));
            vertex.colour[1] = uint8_t(128 + 127 * std::sin(tube));
            vertex.colour[2] = uint8_t(128 + 127 * std::sin(around));
            // The u coordinate is scaled by 4 along the segments, while v along the rings is not
            // scaled.
            mesh.addVertex(vertex, TexCoord{ mirrored(s, TORUS_SEGMENTS) * 4.0f, mirrored(r, TORUS_RINGS) });
        }
    }
    Ref shader = findOrAddShader(TORUS_SHADER);
    // Modulo turns s + 1 = 48 back to 0 and r + 1 = 24 back to 0, closing both seams.
    auto index = [](int s, int r) { return (s % TORUS_SEGMENTS) * TORUS_RINGS + (r % TORUS_RINGS); };
    for (int s = 0; s < TORUS_SEGMENTS; ++s) {
        for (int r = 0; r < TORUS_RINGS; ++r) {
            const int quad[4] = { index(s, r), index(s, r + 1), index(s + 1, r + 1), index(s + 1, r) };
            addQuad(mesh, quad, shader);
        }
    }
    // These run after every quad has been added, since they use the finished faces.
    mesh.computeBounds();
    mesh.computeFacePlanes();
    mesh.computeTangents();
}

bool writeTorus(const std::string& path)
{
    return saveMesh(path, buildTorus);
}
