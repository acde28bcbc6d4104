/*
 * Implements a node that draws a registry mesh loaded under the edge-mesh type, in white, with
 * point sprites at its vertices when particles are on. The mesh is not owned: copies share the
 * same pointer. read finds the mesh by name or loads it, and bounds the node by the mesh's box.
 */
#include "sg/mesh/EdgeMesh.h"

#include "core/WriteIndent.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "sg/NodeReader.h"
#include "sg/mesh/Mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace SG {

EdgeMesh::EdgeMesh() : Group(NODE_EDGE_MESH) {}

void EdgeMesh::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    EdgeMesh* node = dynamic_cast<EdgeMesh*>(&other);
    if (!node)
        return;
    // The mesh pointer is shared rather than copied; neither node deletes it.
    node->mesh = mesh;
    node->particles = particles;
    node->sprites = sprites;
}

bool EdgeMesh::write(std::ostream& out, int indent) const
{
    auto line = [&](const char* keyword) -> std::ostream& {
        writeIndent(out, indent + 1);
        return out << keyword;
    };
    writeIndent(out, indent);
    out << "EdgeMesh {\n";
    if (mesh)
        line("Object ") << '"' << mesh->getName() << "\"\n";
    line("Particles ") << (particles ? "yes" : "no") << '\n';
    sprites.write(out, indent);
    return writeBodyAndClose(out, indent);
}

void EdgeMesh::draw()
{
    if (!mesh)
        return;
    // White is set before drawing, so a colour left over from earlier drawing does not tint a mesh
    // without its own colours.
    glColor3f(1.0f, 1.0f, 1.0f);
    mesh->enableArrays();
    mesh->draw(true);
    mesh->disableArrays();
    if (particles)
        sprites.draw(*mesh, false);
}

Group* EdgeMesh::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<EdgeMesh>();
    loader.readNodeBlock(node.get(), in, [&](const std::string& line) {
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        if (has("Object ")) {
            std::string name = ScriptReader::quoted(line);
            ::Mesh* mesh = nullptr;
            if (MeshMgr::instance) {
                // The mesh is found first and loaded only when absent; with no registry both steps
                // are skipped and the read throws.
                mesh = MeshMgr::instance->findMesh(name, 1);
                if (!mesh)
                    mesh = MeshMgr::instance->loadMesh(name, 1);
            }
            if (!mesh)
                throw std::runtime_error("unable to load mesh: " + name);
            node->mesh = mesh;
            // The bounds come from the mesh at load time and are not taken again later.
            node->setBoundingBox(mesh->boundsMin, mesh->boundsMax);
        } else if (has("Particles ")) {
            node->particles = has("yes");
        } else if (node->sprites.readKey(line, false)) {
            // the sizes in the order given
        } else {
            return false;
        }
        return true;
    });
    // The loader's progress advances once per finished block.
    loader.progressTick();
    return node.release();
}

} // namespace SG
