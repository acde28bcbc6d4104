/*
 * Scene node that draws a mesh in white and can add point sprites over its vertices. read builds
 * the node from an EdgeMesh block, looking the mesh up by name in MeshMgr and loading it when it
 * is not found, and takes the node's bounding box from the mesh; write emits the same keywords
 * back before the Group body. copyTo gives the copy the same mesh pointer and copies the particle
 * settings.
 */
#include "sg/EdgeMesh.h"

#include "core/WriteIndent.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "sg/Mesh.h"
#include "sg/SceneLoader.h"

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
    // The copy points at the same mesh object as this node.
    node->mesh = mesh;
    node->particles = particles;
    node->particleSizeMin = particleSizeMin;
    node->particleSizeMax = particleSizeMax;
    node->particleThreshold = particleThreshold;
    std::copy(particleColor, particleColor + 4, node->particleColor);
    std::copy(particleAttenuation, particleAttenuation + 4, node->particleAttenuation);
}

bool EdgeMesh::write(std::ostream& out, int indent) const
{
    // line indents one level and writes the keyword, returning the stream so the values can be
    // chained on.
    auto line = [&](const char* keyword) -> std::ostream& {
        writeIndent(out, indent + 1);
        return out << keyword;
    };
    auto four = [&](const char* keyword, const float v[4]) {
        line(keyword) << v[0] << ' ' << v[1] << ' ' << v[2] << ' ' << v[3] << '\n';
    };
    writeIndent(out, indent);
    out << "EdgeMesh {\n";
    // The Object line is left out when there is no mesh, although read refuses a block without
    // one.
    if (mesh)
        line("Object ") << '"' << mesh->getName() << "\"\n";
    line("Particles ") << (particles ? "yes" : "no") << '\n';
    line("ParticleSize ") << particleSizeMin << ' ' << particleSizeMax << '\n';
    line("ParticleThreshold ") << particleThreshold << '\n';
    four("ParticleAttenuation ", particleAttenuation);
    four("ParticleColor ", particleColor);
    // For this node type Group::write adds no braces of its own, so the closing brace is written
    // here after the body.
    if (!Group::write(out, indent))
        return false;
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

void EdgeMesh::draw()
{
    // Without a mesh nothing is drawn, not even particles.
    if (!mesh)
        return;
    glColor3f(1.0f, 1.0f, 1.0f);
    // enableArrays and disableArrays bracket the single draw call on the mesh.
    mesh->enableArrays();
    mesh->draw(true);
    mesh->disableArrays();
    // Sprites are drawn after the mesh, using the same size range, threshold, attenuation and
    // colour that the block set.
    if (particles)
        drawMeshPointSprites(*mesh, particleSizeMin, particleSizeMax, particleThreshold, particleAttenuation,
                             particleColor, false);
}

Group* EdgeMesh::read(SceneLoader& loader, std::istream& in)
{
    auto node = std::make_unique<EdgeMesh>();
    loader.readNodeBlock(node.get(), in, [&](const std::string& line) {
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        if (has("Object ")) {
            std::string name = ScriptReader::quoted(line);
            ::Mesh* mesh = nullptr;
            if (MeshMgr::instance) {
                // An already loaded mesh is reused; only a name that is not found is loaded.
                mesh = MeshMgr::instance->findMesh(name, 1);
                if (!mesh)
                    mesh = MeshMgr::instance->loadMesh(name, 1);
            }
            // A missing registry and a failed load both end here, aborting the read with the mesh
            // name in the message.
            if (!mesh)
                throw std::runtime_error("unable to load mesh: " + name);
            node->mesh = mesh;
            // The node's bounding box is taken from the mesh's bounds, so culling uses the mesh
            // extent.
            node->setBoundingBox(mesh->boundsMin, mesh->boundsMax);
        } else if (has("Particles ")) {
            node->particles = has("yes");
        } else if (has("ParticleSize ")) {
            // Both sizes start from the current values and are stored back together once
            // readFloats is done.
            float size[2] = {node->particleSizeMin, node->particleSizeMax};
            SceneLoader::readFloats(line, size, 2);
            node->particleSizeMin = size[0];
            node->particleSizeMax = size[1];
        } else if (has("ParticleThreshold ")) {
            SceneLoader::readFloats(line, &node->particleThreshold, 1);
        } else if (has("ParticleAttenuation ")) {
            SceneLoader::readFloats(line, node->particleAttenuation, 4);
        } else if (has("ParticleColor ")) {
            SceneLoader::readFloats(line, node->particleColor, 4);
        } else {
            return false;
        }
        return true;
    });
    // A block with no Object line is refused only after the whole block has been read.
    if (!node->mesh)
        throw std::runtime_error("unable to load mesh: EdgeMesh block without an \"Object \" line");
    // Counts one loaded node towards the loader's progress.
    loader.progressTick();
    // The unique_ptr frees the node if anything above threw; release passes ownership to the
    // caller.
    return node.release();
}

} // namespace SG
