/*
 * Wraps an owned spatial octree of a mesh as a scene node. Each drawing pass goes to the octree
 * with the current camera, and the node reads and writes the Octree block. read gathers the build
 * settings and builds the octree when an Object line names a mesh, so a setting only counts when
 * it comes before that line.
 */
#include "sg/mesh/Octree.h"

#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "math/Camera.h"
#include "mesh/Mesh.h"
#include "mesh/Octree.h"
#include "mesh/OctreeNode.h"
#include "render/CameraMgr.h"
#include "sg/NodeReader.h"
#include "sg/mesh/Mesh.h"

#include <memory>
#include <stdexcept>

namespace SG {

namespace {

Camera* currentCamera()
{
    // Null when no camera manager exists, which turns every draw below into a no-op.
    return CameraMgr::instance ? CameraMgr::instance->current : nullptr;
}

} // namespace

Octree::Octree() : Group(NODE_OCTREE) {}

Octree::~Octree()
{
    delete octree;
}

void Octree::copyTo(NamedObject& other) const
{
    // Only the group's state is copied, never the octree, so a fresh copy has no octree until one
    // is set.
    Group::copyTo(other);
}

void Octree::setOctree(::Octree* next)
{
    // Setting the same pointer again must not delete the octree that is being kept.
    if (next == octree)
        return;
    delete octree;
    octree = next;
    // The node's bounds follow the root's box; without a root they stay as they were.
    if (octree && octree->getRoot()) {
        const BoundingBox& box = octree->getRoot()->box;
        setBoundingBox(box.min, box.max);
    }
}

void Octree::draw()
{
    if (Camera* camera = currentCamera(); camera && octree)
        octree->draw(*camera, true, true);
}

void Octree::drawOpaque(bool withShaders)
{
    if (Camera* camera = currentCamera(); camera && octree)
        octree->drawOpaque(*camera, true, withShaders);
}

void Octree::drawBlended(bool withShaders)
{
    if (Camera* camera = currentCamera(); camera && octree)
        octree->drawBlended(*camera, true, withShaders);
}

void Octree::drawCaster()
{
    if (Camera* camera = currentCamera(); camera && octree)
        octree->drawCaster(*camera);
}

bool Octree::write(std::ostream& out, int indent) const
{
    auto line = [&]() -> std::ostream& {
        writeIndent(out, indent + 1);
        return out;
    };
    writeIndent(out, indent);
    out << "Octree {\n";
    // Without an octree only the group's body is written, so reading the block back builds
    // nothing.
    if (octree) {
        line() << "MaxTris " << octree->getMaxTris() << '\n';
        line() << "BoxSide " << octree->getBoxSide() << '\n';
        line() << "MaxDepth " << octree->getMaxDepth() << '\n';
        if (const ::Mesh* mesh = octree->getMesh()) {
            // The STATIC or DYNAMIC word follows the mesh's own flag.
            line() << Mesh::typeLine(*mesh) << (mesh->hasFlag(MESH_STATIC) ? " STATIC" : " DYNAMIC") << '\n';
            line() << "Object \"" << mesh->getName() << "\"\n";
        }
    }
    return writeBodyAndClose(out, indent);
}

Group* Octree::read(NodeReader& loader, std::istream& in)
{
    // Held by a unique_ptr until the end, so a throw for a missing mesh also frees the node.
    auto node = std::make_unique<Octree>();
    int type = 0;
    // These defaults apply unless the block sets a value before its Object line.
    int maxTris = 50;
    float boxSide = 50.0f;
    int maxDepth = 4;
    loader.readNodeBlock(node.get(), in, [&](const std::string& line) {
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        if (has("Type ")) {
            type = Mesh::readMeshType(line);
        } else if (has("MaxTris ")) {
            readKeyInt(line, maxTris);
        } else if (has("BoxSide ")) {
            readKeyFloats(line, &boxSide, 1);
        } else if (has("MaxDepth ")) {
            int depth = maxDepth;
            // MaxDepth 0, a negative depth or an unreadable value keeps the earlier depth and logs
            // the line.
            if (readKeyInt(line, depth) && depth >= 1) {
                maxDepth = depth < ::Octree::MAX_DEPTH_LIMIT ? depth : ::Octree::MAX_DEPTH_LIMIT;
            } else if (Logger::instance) {
                Logger::instance->printf("Octree: MaxDepth below 1 ignored: %s", line.c_str());
            }
        } else if (has("Object ")) {
            std::string name = ScriptReader::quoted(line);
            ::Mesh* mesh = Mesh::findOrLoadMesh(name, type);
            if (!mesh)
                throw std::runtime_error("unable to load octree mesh: " + name);
            // The unique_ptr frees the octree if build throws. Once handed over, the node owns it,
            // and a later Object line replaces it.
            auto octree = std::make_unique<::Octree>();
            octree->build(mesh, maxTris, boxSide, maxDepth);
            node->setOctree(octree.release());
        } else {
            return false;
        }
        return true;
    });
    loader.progressTick();
    return node.release();
}

} // namespace SG
