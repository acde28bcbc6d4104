/*
 * Keeps a working mesh that, every frame, holds the blend of two neighbouring targets picked by
 * the MorphAmount envelope, and reads and writes the Morph block. addMesh stores the targets,
 * which stay with the registry, checks each one's counts against the first, and builds the dynamic
 * working copy from that first target. updateSelf then overwrites the copy's positions and normals
 * before the base mesh update runs. read looks each target up by name as its line arrives, using
 * the type from any earlier Type line.
 */
#include "sg/mesh/Morph.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "mesh/Mesh.h"
#include "mesh/MeshCopy.h"
#include "sg/NodeReader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace SG {

Morph::Morph() : Mesh(NODE_MORPH) {}

Morph::~Morph()
{
    delete morphAmount;
    delete mesh;
    mesh = nullptr;
}

void Morph::setNumMeshes(int count)
{
    if (count < 0)
        throw std::runtime_error("SG::Morph - negative amount of meshe targets i morph");
    // A huge count from a file reserves at most MAX_RESERVED_TARGETS slots; addMesh still grows
    // the array past that.
    targets.reserve(std::min(count, MAX_RESERVED_TARGETS));
}

int Morph::addMesh(::Mesh* target)
{
    // A null target is skipped, and the index of the last stored target comes back, which is -1
    // when there is none.
    if (!target)
        return targets.getCount() - 1;
    // Capacity starts at 8, or at a NumMeshes reservation, and doubles whenever it is full.
    if (targets.getCapacity() == 0)
        targets.reserve(8);
    else if (targets.getCount() == targets.getCapacity())
        targets.reserve(targets.getCount() * 2);
    targets.add(target);
    if (targets.getCount() == 1) {
        setBoundingBox(target->boundsMin, target->boundsMax);
        // Written every frame: never static, or it would freeze in its
        // vertex buffer at the first draw.
        ::Mesh* working = copyMeshDynamic(*target);
        // The working mesh is owned here, so a previous one is freed before the new copy replaces
        // it.
        delete mesh;
        mesh = nullptr;
        setMesh(working);
    } else {
        const ::Mesh* first = targets[0];
        // Vertices are blended by index, so every target must match the first target's counts.
        if (target->vertexCount() != first->vertexCount())
            throw std::runtime_error("SG::Morph not equal number of vertices");
        if (target->triangleCount() != first->triangleCount())
            throw std::runtime_error("SG::Morph not equal number of triangles");
    }
    return targets.getCount() - 1;
}

void Morph::setMorphAmount(Envelope* envelope)
{
    if (envelope == morphAmount)
        return;
    delete morphAmount;
    morphAmount = envelope;
}

void Morph::updateSelf(float time)
{
    int n = targets.getCount();
    if (n == 0 || !mesh)
        return;
    // With no envelope the amount is 0, which gives the first target as it is; a NaN or infinite
    // value is also taken as 0.
    float amount = morphAmount ? morphAmount->evaluate(time) : 0.0f;
    if (!std::isfinite(amount))
        amount = 0.0f;
    // c is the lower target of the pair. With 3 targets and amount 1.5, c is 1 and f is 0.5,
    // halfway from target 1 to target 2, and any amount of 2 or more keeps the pair 1 and 2. With
    // a single target c becomes -1, and the modulo below maps both a and b to target 0.
    int c = amount < 0.0f ? 0 : amount >= float(n - 1) ? n - 2 : int(std::floor(amount));
    float f = amount - float(c);
    const ::Mesh& a = *targets[c % n];
    const ::Mesh& b = *targets[(c + 1) % n];
    // Looping only to the smallest count keeps every index within all three meshes.
    int count = std::min(mesh->vertexCount(), std::min(a.vertexCount(), b.vertexCount()));
    // Rest positions follow the blend only when lazy points are on and the rest array already
    // covers every blended vertex.
    bool rest = lazyPoints && lazyRest.getCount() >= count;
    for (int i = 0; i < count; ++i) {
        const Vertex& va = a.vertices[i];
        const Vertex& vb = b.vertices[i];
        Vertex& out = mesh->vertices[i];
        for (int k = 0; k < 3; ++k) {
            out.position[k] = va.position[k] + f * (vb.position[k] - va.position[k]);
            out.normal[k] = va.normal[k] + f * (vb.normal[k] - va.normal[k]);
        }
        // A blend of two unit normals comes out shorter than unit length, so it is renormalised.
        Vector3 normal(out.normal[0], out.normal[1], out.normal[2]);
        normal.normalize();
        out.normal[0] = normal.x;
        out.normal[1] = normal.y;
        out.normal[2] = normal.z;
        // Colours are not blended; each vertex takes the lower target's colour.
        std::copy(va.colour, va.colour + 4, out.colour);
        if (rest)
            lazyRest[i] = Vector3(out.position[0], out.position[1], out.position[2]);
    }
    // The base update runs after the blend, so it works on this frame's vertices.
    Mesh::updateSelf(time);
}

void Morph::copyTo(NamedObject& other) const
{
    Mesh::copyTo(other);
    Morph* node = dynamic_cast<Morph*>(&other);
    if (!node)
        return;
    // The other node builds a working mesh of its own from the targets.
    node->mesh = nullptr;
    node->setMorphAmount(morphAmount ? morphAmount->clone() : nullptr);
    for (int i = 0; i < targets.getCount(); ++i)
        node->addMesh(targets[i]);
}

bool Morph::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Morph {\n";
    writeIndent(out, indent + 1);
    // The working mesh is always a dynamic copy, so DYNAMIC is written whatever the type.
    out << (mesh ? typeLine(*mesh) : "Type MESH") << " DYNAMIC\n";
    writeIndent(out, indent + 1);
    out << "NumMeshes " << targets.getCount() << '\n';
    for (int i = 0; i < targets.getCount(); ++i) {
        writeIndent(out, indent + 1);
        // Targets go out as Mesh lines in order, and read adds them back in that same order.
        out << "Mesh \"" << targets[i]->getName() << "\"\n";
    }
    if (morphAmount && !writeEnvelopeBlock(out, "MorphAmount", *morphAmount, indent + 1, 0))
        return false;
    return writeOptions(out, indent) && writeBodyAndClose(out, indent);
}

Group* Morph::read(NodeReader& loader, std::istream& in)
{
    Morph* node = new Morph;
    int type = 0;
    return readDerivedBlock(loader, in, node, [&](const std::string& line) {
        // A Type line affects only the mesh lines after it, since each target is looked up as soon
        // as its line is read.
        if (ScriptReader::contains(line, "Type ")) {
            type = readMeshType(line);
        } else if (ScriptReader::contains(line, "NumMeshes ")) {
            int count = 0;
            if (readKeyInt(line, count))
                node->setNumMeshes(count);
        } else if (ScriptReader::contains(line, "Mesh ") || ScriptReader::contains(line, "Src ") ||
                   ScriptReader::contains(line, "Dst ")) {
            // Src and Dst lines are handled like Mesh lines, and each one appends a target.
            std::string name = ScriptReader::quoted(line);
            ::Mesh* target = findOrLoadMesh(name, type);
            if (!target)
                throw std::runtime_error("unable to load mesh: " + name);
            node->addMesh(target);
        } else if (ScriptReader::contains(line, "MorphAmount {")) {
            Envelope* amount = readEnvelopeKeyBlock(in);
            if (!amount)
                throw std::runtime_error("unable to load morph amount envelope");
            node->setMorphAmount(amount);
        } else {
            // A line that is none of these keys returns false, and readDerivedBlock answers that
            // by dropping the node.
            return false;
        }
        return true;
    });
}

} // namespace SG
