/*
 * Helpers shared by the mesh tests: a cube built into a caller's Mesh, a shader fetched from or
 * added to the shader registry by name, a bzip2 wrapper and an encrypted zip writer.
 * registeredShader works on the ShaderMgr singleton, so the tests that use it clear that registry
 * afterwards.
 */
#include "mesh/MeshFixtures.h"

#include "mesh/Mesh.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "support/Bzip2.h"
#include "support/TempDir.h"

#include "zip/ZipWriter.h"

#include <cstdio>
#include <cstdlib>

void fillCube(Mesh& mesh, const Ref& shader, float half)
{
    // Corner i has +half on x when bit 0 is set, y bit 1, z bit 2.
    static const int faces[6][4] = {
        { 1, 3, 7, 5 }, { 0, 4, 6, 2 }, { 2, 6, 7, 3 }, { 0, 1, 5, 4 }, { 4, 5, 7, 6 }, { 0, 2, 3, 1 },
    };
    // Exactly 8 vertices and 12 triangles, the counts the loops below fill.
    mesh.allocate(8, 12);
    for (int i = 0; i < 8; ++i) {
        Vertex vertex;
        vertex.position[0] = (i & 1) ? half : -half;
        vertex.position[1] = (i & 2) ? half : -half;
        vertex.position[2] = (i & 4) ? half : -half;
        // Texture coordinates are added only when set 0 is flagged, with u from the x bit and v
        // from the y bit; e.g. corner 3 gets (1, 1).
        if (mesh.hasFlag(MESH_TEXCOORDS0))
            mesh.addVertex(vertex, TexCoord{ (i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f });
        else
            mesh.addVertex(vertex);
    }
    for (const auto& face : faces) {
        // Each face (f0, f1, f2, f3) splits into (f0, f1, f2) and (f0, f2, f3); for +x that is (1,
        // 3, 7) and (1, 7, 5), so f0 and f2 lie in both triangles.
        for (int half2 = 0; half2 < 2; ++half2) {
            Triangle triangle;
            triangle.vertexIndex[0] = face[0];
            triangle.vertexIndex[1] = face[1 + half2];
            triangle.vertexIndex[2] = face[2 + half2];
            triangle.setShader(shader);
            mesh.addTriangle(triangle);
        }
    }
    mesh.computeBounds();
    mesh.computeFacePlanes();
}

Ref registeredShader(const std::string& name, bool blended)
{
    // An existing shader of this name is returned as it is, so the blended argument only applies
    // to a newly made shader.
    Ref found = ShaderMgr::instance->findShader(name);
    if (found)
        return found;
    Shader* shader = new Shader;
    shader->setName(name);
    shader->setBlended(blended);
    ShaderMgr::instance->addShader(shader);
    return Ref(shader);
}

std::string bzip2(const std::string& bytes)
{
    return bzip2Compress(bytes);
}

bool writeArchive(const std::string& path, const std::string& password,
    const std::initializer_list<std::pair<std::string, std::string>>& entries)
{
    zipwriter::ZipWriter zip(path);
    zipwriter::EntryOptions options;
    options.encrypted = true;
    for (const auto& entry : entries) {
        // Every entry is encrypted with the same password; the first add that fails returns false
        // without calling close.
        if (!zip.add(entry.first, entry.second, options, password, "0123456789a"))
            return false;
    }
    // Once every add succeeds, the result is whatever close reports.
    return zip.close();
}
