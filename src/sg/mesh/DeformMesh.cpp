/*
 * Implements a mesh node that deforms its mesh on every update. setMesh copies the incoming
 * vertices into source. updateSelf runs the first deformer from source into the drawn mesh and
 * each later one in place on it. It then rebuilds face planes and normals, or the lazy rest
 * positions, before Mesh::updateSelf. The drawn mesh is the shared registry mesh, unless that mesh
 * is static; then a dynamic copy the node owns (ownCopy) stands in. The deformers form a singly
 * linked list that the node owns, and keepState can drop a copy taken after it.
 */
#include "sg/mesh/DeformMesh.h"

#include "core/WriteIndent.h"
#include "mesh/Mesh.h"
#include "mesh/MeshCopy.h"
#include "sg/NodeReader.h"
#include "sg/mesh/deformers/DeformerEntry.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace SG {

DeformMesh::DeformMesh() : Mesh(NODE_DEFORM_MESH) {}

DeformMesh::~DeformMesh()
{
    // source and the deformer chain are owned here; the shared mesh is not deleted.
    delete source;
    while (deformers) {
        DeformerEntry* next = deformers->next;
        delete deformers;
        deformers = next;
    }
    // mesh is cleared when it points at the owned copy, so it does not point at deleted memory
    // after the delete below.
    if (ownCopy && mesh == ownCopy)
        mesh = nullptr;
    delete ownCopy;
}

void DeformMesh::setMesh(::Mesh* next)
{
    // A null mesh is ignored, leaving the previous mesh and source in place.
    if (!next)
        return;
    Mesh::setMesh(next);
    shared = next;
    delete source;
    source = new ::Mesh;
    // At least one vertex is allocated, even for an empty mesh.
    source->allocate(std::max(next->vertexCount(), 1), 2);
    for (int i = 0; i < next->vertexCount(); ++i)
        source->addVertex(next->vertices[i]);
    source->computeBounds();
    // Any earlier copy belongs to the old mesh and is dropped; Mesh::setMesh has already pointed
    // mesh at the new shared mesh, so nothing drawn refers to it.
    delete ownCopy;
    ownCopy = nullptr;
    if (next->hasFlag(MESH_STATIC))
        takeDynamicCopy();
}

void DeformMesh::takeDynamicCopy()
{
    // A static mesh draws from a vertex buffer filled once: deformed in
    // place it would never show the deformation.
    ::Mesh* copy = copyMeshDynamic(*shared);
    // mesh is switched before the old copy is deleted, and the new copy replaces it, so the node
    // owns only one copy at a time.
    mesh = copy;
    delete ownCopy;
    ownCopy = copy;
}

void DeformMesh::addDeformer(std::unique_ptr<DeformerEntry> entry)
{
    if (!entry)
        return;
    // The walk goes to the tail each time, so deformers run in the order they were added.
    DeformerEntry** tail = &deformers;
    while (*tail)
        tail = &(*tail)->next;
    *tail = entry.release();
}

void DeformMesh::applyDeformer(DeformerEntry& entry, const ::Mesh& input, ::Mesh& output, float time)
{
    entry.apply(input, output, time);
}

void DeformMesh::updateSelf(float time)
{
    if (!mesh)
        return;
    // Another node may have made the shared mesh static since setMesh.
    if (mesh == shared && shared->hasFlag(MESH_STATIC))
        takeDynamicCopy();
    // The first deformer reads the undeformed source, so deformation never builds up across
    // frames; later ones read and write the drawn mesh in place. meshPointsMove is called before
    // the vertices change.
    if (deformers && source) {
        meshPointsMove();
        applyDeformer(*deformers, *source, *mesh, time);
        for (DeformerEntry* entry = deformers->next; entry; entry = entry->next)
            applyDeformer(*entry, *mesh, *mesh, time);
    }
    // With lazy points, the deformed vertices become the rest positions that Mesh::updateSelf lags
    // behind, and that path recomputes planes and normals itself; otherwise they are recomputed
    // here.
    if (lazyPoints) {
        // Bounded by both counts, so a rest list sized for another mesh never reads or writes past
        // either one.
        int count = std::min(lazyRest.getCount(), mesh->vertexCount());
        for (int i = 0; i < count; ++i) {
            const float* p = mesh->vertices[i].position;
            lazyRest[i] = Vector3(p[0], p[1], p[2]);
        }
    } else {
        mesh->computeFacePlanes();
        mesh->computeVertexNormals();
    }
    Mesh::updateSelf(time);
}

void DeformMesh::copyTo(NamedObject& other) const
{
    Mesh::copyTo(other);
    DeformMesh* node = dynamic_cast<DeformMesh*>(&other);
    if (!node)
        return;
    // Never the copy this node owns: the other node takes its own.
    node->mesh = nullptr;
    node->setMesh(shared);
    for (const DeformerEntry* entry = deformers; entry; entry = entry->next)
        node->addDeformer(entry->clone());
}

bool DeformMesh::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "DeformMesh {\n";
    for (const DeformerEntry* entry = deformers; entry; entry = entry->next)
        if (!entry->write(out, indent + 1))
            return false;
    // The shared mesh's name is written rather than the copy's, always as DYNAMIC.
    if (const ::Mesh* named = shared ? shared : mesh) {
        writeIndent(out, indent + 1);
        out << typeLine(*named) << " DYNAMIC\n";
        writeIndent(out, indent + 1);
        out << "Object \"" << named->getName() << "\"\n";
    }
    return writeOptions(out, indent) && writeBodyAndClose(out, indent);
}

Group* DeformMesh::read(NodeReader& loader, std::istream& in)
{
    // From here readDerivedBlock owns the node; it returns it or hands it to the loader's
    // dropNode.
    DeformMesh* node = new DeformMesh;
    int type = 0;
    DeformerBlockTable blocks = deformerBlocks();
    return readDerivedBlock(loader, in, node, [&](const std::string& line) {
        if (ScriptReader::contains(line, "Type ")) {
            // Type must come before Object to take effect, since the mesh is looked up with the
            // type read so far.
            type = readMeshType(line);
        } else if (ScriptReader::contains(line, "Object ")) {
            std::string name = ScriptReader::quoted(line);
            ::Mesh* found = findOrLoadMesh(name, type);
            if (!found)
                throw std::runtime_error("unable to load mesh: " + name);
            node->setMesh(found);
            node->meshType = type;
        } else {
            for (int i = 0; i < blocks.count; ++i) {
                if (ScriptReader::contains(line, blocks.rows[i].head)) {
                    // DeformerEntry::read reads the rest of that deformer's block from the stream,
                    // and the entry is appended to the chain.
                    node->addDeformer(DeformerEntry::read(blocks.rows[i], in));
                    return true;
                }
            }
            return false;
        }
        return true;
    });
}

KeptState DeformMesh::keepState()
{
    // A copy taken since is dropped: the next update takes it again.
    return keptTogether({Mesh::keepState(), [this, keptMesh = mesh, keptCopy = ownCopy] {
                             mesh = keptMesh;
                             // Only a copy made after keepState is deleted; the kept copy is still
                             // owned and is put back, and mesh has already been restored to point
                             // at it or at the shared mesh.
                             if (ownCopy != keptCopy) {
                                 delete ownCopy;
                                 ownCopy = keptCopy;
                             }
                         }});
}

} // namespace SG
