/*
 * Builds the deform segment's boxes and spheres from one cube grid and saves five of them.
 * buildBoxShape lays an n × n grid on each face of the table below, each face with its own (n +
 * 1)² vertices. It then joins every grid cell with two triangles on one shared shader. With sphere
 * set, each grid point is projected onto the sphere, so vertex and triangle order match the box of
 * the same n. writeDeformShapes builds the listed shapes in turn and stops at the first failed
 * save.
 */
#include "DeformShapes.h"

#include "mesh/Mesh.h"
#include "mesh/MshLoader.h"
#include "mesh/ShaderByName.h"

#include <cmath>

namespace {

// Each face: its normal and the two directions its grid runs along.
struct Face {
    // normal is the face's centre on the unit cube, and u and v are unit steps spanning it; in
    // every entry u × v equals normal, which the triangle winding relies on.
    float normal[3], u[3], v[3];
    uint8_t colour[3];
};

const Face faces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {230, 90, 60}},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {60, 200, 230}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {240, 210, 80}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {120, 90, 220}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {90, 220, 120}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {230, 100, 180}},
};

} // namespace

void buildBoxShape(Mesh& mesh, int n, float hx, float hy, float hz, bool sphere)
{
    const int side = n + 1;
    mesh.setFlags(MESH_NEW | MESH_NORMALS | MESH_COLOURS);
    // 6(n + 1)² vertices and 12n² triangles; for example, n = 12 gives 1014 and 1728.
    mesh.allocate(6 * side * side, 6 * n * n * 2);
    const float half[3] = {hx, hy, hz};
    for (const Face& face : faces) {
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                // a and b run from −1 to 1 in n steps; for example, with n = 12, i = 6 gives 0,
                // the face's centre.
                const float a = -1.0f + 2.0f * float(i) / float(n);
                const float b = -1.0f + 2.0f * float(j) / float(n);
                float p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = face.normal[k] + a * face.u[k] + b * face.v[k];
                Vertex vertex;
                // The cube point is normalised, so the normal is radial and the position lies on a
                // sphere of radius hx; hy and hz play no part here.
                if (sphere) {
                    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                    for (int k = 0; k < 3; ++k) {
                        vertex.normal[k] = p[k] / length;
                        vertex.position[k] = hx * vertex.normal[k];
                    }
                } else {
                    // The box keeps the face's flat normal and scales the unit-cube point by the
                    // half-sizes; vertices on a cube edge appear once per face, each with that
                    // face's normal and colour.
                    for (int k = 0; k < 3; ++k) {
                        vertex.normal[k] = face.normal[k];
                        vertex.position[k] = half[k] * p[k];
                    }
                }
                for (int k = 0; k < 3; ++k)
                    vertex.colour[k] = face.colour[k];
                mesh.addVertex(vertex);
            }
        }
    }
    Ref shader = findOrAddShader(DEFORM_SHADER);
    for (int f = 0; f < 6; ++f) {
        const int base = f * side * side;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // The corners are (i, j), (i+1, j), (i+1, j+1), (i, j+1); t = 0 takes corners 0,
                // 1, 2 and t = 1 takes corners 0, 2, 3. Since u × v points along the normal, both
                // triangles wind counter-clockwise seen from outside.
                const int quad[4] = {base + j * side + i, base + j * side + i + 1, base + (j + 1) * side + i + 1,
                    base + (j + 1) * side + i};
                for (int t = 0; t < 2; ++t) {
                    Triangle triangle;
                    triangle.vertexIndex[0] = quad[0];
                    triangle.vertexIndex[1] = quad[1 + t];
                    triangle.vertexIndex[2] = quad[2 + t];
                    triangle.setShader(shader);
                    mesh.addTriangle(triangle);
                }
            }
        }
    }
    mesh.computeBounds();
    mesh.computeFacePlanes();
}

bool writeDeformShapes(const std::string& showDir)
{
    const struct {
        const char* file;
        int n;
        float hx, hy, hz;
        bool sphere;
    } shapes[] = {
        {MORPH_CUBE_FILE, 12, 1.2f, 1.2f, 1.2f, false},
        {MORPH_SPHERE_FILE, 12, 1.6f, 1.6f, 1.6f, true},
        {DEFORM_COLUMN_FILE, 16, 0.5f, 2.2f, 0.5f, false},
        {DEFORM_BALL_FILE, 16, 1.4f, 1.4f, 1.4f, true},
        {DEFORM_SLAB_FILE, 16, 1.6f, 0.4f, 1.6f, false},
    };
    for (const auto& shape : shapes) {
        Mesh mesh;
        buildBoxShape(mesh, shape.n, shape.hx, shape.hy, shape.hz, shape.sphere);
        MshSaver saver;
        // A failed save returns at once; meshes already saved stay on disk and later ones are not
        // built.
        if (!saver.save(showDir + "/" + shape.file, mesh))
            return false;
    }
    return true;
}
