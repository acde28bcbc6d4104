/*
 * Builds four flat-shaded meshes from lists of triangles and saves them into the show's directory.
 * Each builder lists its faces without caring about winding. buildFlat then gives every face three
 * vertices of its own, with the face normal and a white colour, and turns the face to point away
 * from the given centre. writeMotionMeshes builds all four meshes before saving any, and stops at
 * the first save that fails.
 */
#include "MotionMeshes.h"

#include "math/Vector3.h"
#include "mesh/Mesh.h"
#include "mesh/MshLoader.h"
#include "mesh/ShaderByName.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr float PI = 3.14159265358979f;

struct Face {
    Vector3 a, b, c;
};

// Each face gets vertices of its own, wound to face away from the centre.
void buildFlat(Mesh& mesh, const std::vector<Face>& faces, const Vector3& centre, const char* shaderName)
{
    mesh.setFlags(MESH_NEW | MESH_NORMALS | MESH_COLOURS);
    // Allocates three vertices and one triangle per face, because no vertices are shared.
    mesh.allocate(int(faces.size()) * 3, int(faces.size()));
    Ref shader = findOrAddShader(shaderName);
    for (const Face& face : faces) {
        Vector3 a = face.a, b = face.b, c = face.c;
        // The normal follows the face's a → b → c order, from the cross product of two of its
        // edges.
        Vector3 normal = b.subtract(a).cross(c.subtract(a)).normalize();
        Vector3 mid((a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f);
        Vector3 out = mid.subtract(centre);
        // A negative dot product with the vector from the centre to the face's centroid means the
        // face points inwards. Swapping b and c reverses the winding, and the normal is negated to
        // match. This relies on the centre lying on the inner side of every face.
        if (normal.x * out.x + normal.y * out.y + normal.z * out.z < 0.0f) {
            std::swap(b, c);
            normal = Vector3(-normal.x, -normal.y, -normal.z);
        }
        Triangle triangle;
        const Vector3* corners[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            Vertex vertex;
            vertex.position[0] = corners[i]->x;
            vertex.position[1] = corners[i]->y;
            vertex.position[2] = corners[i]->z;
            vertex.normal[0] = normal.x;
            vertex.normal[1] = normal.y;
            vertex.normal[2] = normal.z;
            // Every vertex is opaque white.
            vertex.colour[0] = vertex.colour[1] = vertex.colour[2] = vertex.colour[3] = 255;
            triangle.vertexIndex[i] = mesh.addVertex(vertex);
        }
        triangle.setShader(shader);
        mesh.addTriangle(triangle);
    }
    // Bounds and face planes are computed only once every triangle has been added.
    mesh.computeBounds();
    mesh.computeFacePlanes();
}

bool save(Mesh& mesh, const std::string& path)
{
    MshSaver saver;
    return saver.save(path, mesh);
}

} // namespace

void buildArmSegment(Mesh& mesh)
{
    const int sides = 6;
    const float length = 2.0f, root = 0.42f, tip = 0.26f;
    auto ring = [&](int i, float x, float radius) {
        // i % sides makes ring(6, …) equal ring(0, …), which closes the ring. Each ring lies in
        // the yz-plane at the given x.
        float angle = 2.0f * PI * float(i % sides) / float(sides);
        return Vector3(x, radius * std::cos(angle), radius * std::sin(angle));
    };
    std::vector<Face> faces;
    Vector3 start(0, 0, 0), end(length, 0, 0);
    for (int i = 0; i < sides; ++i) {
        Vector3 a = ring(i, 0, root), b = ring(i + 1, 0, root);
        Vector3 c = ring(i + 1, length, tip), d = ring(i, length, tip);
        // Each side adds two triangles of wall plus one triangle of each end cap, fanned to start
        // and end: 24 faces for 6 sides.
        faces.push_back({a, b, c});
        faces.push_back({a, c, d});
        faces.push_back({start, a, b});
        faces.push_back({end, d, c});
    }
    // The centre is halfway along the beam's axis, inside it, as buildFlat's orientation test
    // needs.
    buildFlat(mesh, faces, Vector3(length * 0.5f, 0, 0), ARM_SEGMENT_SHADER);
}

void buildBoid(Mesh& mesh, const char* shaderName)
{
    const Vector3 nose(0, 0, 1.0f), tail(0, 0.08f, -0.65f), top(0, 0.27f, -0.22f), belly(0, -0.18f, -0.15f);
    const Vector3 left(-0.9f, 0.08f, -0.5f), right(0.9f, 0.08f, -0.5f);
    const std::vector<Face> faces = {
        {nose, top, left}, {nose, right, top}, {nose, left, belly}, {nose, belly, right},
        {tail, left, top}, {tail, top, right}, {tail, belly, left}, {tail, right, belly},
    };
    // The centre lies between top and belly, inside the closed dart of 8 faces.
    buildFlat(mesh, faces, Vector3(0, 0.02f, 0), shaderName);
}

void buildGem(Mesh& mesh)
{
    const Vector3 top(0, 1, 0), bottom(0, -1, 0);
    const Vector3 ring[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    std::vector<Face> faces;
    for (int i = 0; i < 4; ++i) {
        // The top and bottom fans list their ring corners in the same order. buildFlat flips the
        // faces that point inwards, since the centre is the origin.
        faces.push_back({top, ring[i], ring[(i + 1) % 4]});
        faces.push_back({bottom, ring[i], ring[(i + 1) % 4]});
    }
    buildFlat(mesh, faces, Vector3(), GEM_SHADER);
}

bool writeMotionMeshes(const std::string& showDir)
{
    Mesh segment, boid, gold, gem;
    buildArmSegment(segment);
    buildBoid(boid, BOID_SHADER);
    buildBoid(gold, GOLD_BOID_SHADER);
    buildGem(gem);
    // The && chain stops at the first failed save. Files already written stay on disk.
    return save(segment, showDir + "/" + ARM_SEGMENT_FILE) && save(boid, showDir + "/" + BOID_FILE)
        && save(gold, showDir + "/" + GOLD_BOID_FILE) && save(gem, showDir + "/" + GEM_FILE);
}
