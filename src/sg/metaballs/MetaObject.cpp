/*
 * Scene node that owns one metaball shape, chosen by kind. updateSelf copies the node's world
 * position into the shape, and for tori and cubes also its world rotation. A CubeGrid above holds
 * the shape by pointer and samples it after its own update. read gathers the shape's sizes into
 * locals while scanning the block and builds the shape only after the block ends, so key lines may
 * come in any order. keepState snapshots the shape's placement so it can be put back, and copyTo
 * gives the copy its own clone.
 */
#include "sg/metaballs/MetaObject.h"

#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "sg/NodeReader.h"
#include "sg/metaballs/MetaShape.h"

#include <memory>
#include <stdexcept>

namespace SG {

MetaObject::MetaObject() : Group(NODE_META_OBJECT) {}

MetaObject::~MetaObject()
{
    // The node owns its shape; this destructor and setShape are where it is deleted.
    delete shape;
}

void MetaObject::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    MetaObject* copy = dynamic_cast<MetaObject*>(&other);
    // A clone keeps each node the sole owner of its shape; a null shape leaves the copy with kind
    // NONE.
    if (copy)
        copy->setShape(kind, shape ? shape->clone() : nullptr);
}

bool MetaObject::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "MetaObject {\n";
    // The type line follows the shape's dynamic type; a node without a shape writes only the
    // common body.
    if (const MetaSphere* sphere = dynamic_cast<const MetaSphere*>(shape)) {
        writeIndent(out, indent + 1);
        out << "Type SPHERE\n";
        writeIndent(out, indent + 1);
        out << "Radius " << sphere->radius << '\n';
    } else if (const MetaTorus* torus = dynamic_cast<const MetaTorus*>(shape)) {
        writeIndent(out, indent + 1);
        out << "Type TORUS\n";
        writeIndent(out, indent + 1);
        out << "Revolution " << torus->revolution << '\n';
        writeIndent(out, indent + 1);
        out << "Disk " << torus->disk << '\n';
    } else if (const MetaCube* cube = dynamic_cast<const MetaCube*>(shape)) {
        writeIndent(out, indent + 1);
        out << "Type CUBE\n";
        writeIndent(out, indent + 1);
        out << "Side " << cube->side << '\n';
        writeIndent(out, indent + 1);
        // The exponent goes under "N ", the same key that read matches for it.
        out << "N " << cube->exponent << '\n';
    }
    return writeBodyAndClose(out, indent);
}

void MetaObject::updateSelf(float)
{
    if (!shape)
        return;
    // Every kind gets the centre; only tori and cubes carry rotations, so a sphere stops after
    // this.
    shape->center = worldPosition;
    Matrix3* inverse = nullptr;
    Matrix3* rotation = nullptr;
    if (MetaTorus* torus = dynamic_cast<MetaTorus*>(shape)) {
        inverse = &torus->inverseRotation;
        rotation = &torus->rotation;
    } else if (MetaCube* cube = dynamic_cast<MetaCube*>(shape)) {
        inverse = &cube->inverseRotation;
        rotation = &cube->rotation;
    }
    if (!inverse)
        return;
    const float* w = worldRotation.m;
    // Takes the first three entries of each of the first three groups of four in the world
    // rotation array.
    rotation->set(w[0], w[1], w[2], w[4], w[5], w[6], w[8], w[9], w[10]);
    *inverse = rotation->transposed();
}

void MetaObject::makeSphere(float radius)
{
    setShape(SPHERE, new MetaSphere(radius));
}

void MetaObject::makeTorus(float revolution, float disk)
{
    setShape(TORUS, new MetaTorus(revolution, disk));
}

void MetaObject::makeCube(float exponent, float side)
{
    setShape(CUBE, new MetaCube(exponent, side));
}

void MetaObject::setShape(Kind newKind, MetaShape* newShape)
{
    delete shape;
    shape = newShape;
    // A null shape always gives kind NONE, whatever kind was asked for.
    kind = newShape ? newKind : NONE;
}

Group* MetaObject::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<MetaObject>();
    Kind type = NONE;
    // Because the size is shared, a sphere read with "Side " or a cube read with "Radius " also
    // gets that size.
    float size = 0.0f; // "Radius " and "Side " share it
    float revolution = 0.0f;
    float disk = 0.0f;
    float exponent = 0.0f;
    std::string line;
    bool closed = false;
    while (!closed && nextLine(in, line)) {
        // Lines the common node reader accepts are consumed first, so its keys win over the ones
        // below.
        if (loader.readNodeToken(node.get(), line, in))
            continue;
        if (ScriptReader::contains(line, "Type ")) {
            if (ScriptReader::contains(line, "SPHERE"))
                type = SPHERE;
            else if (ScriptReader::contains(line, "TORUS"))
                type = TORUS;
            else if (ScriptReader::contains(line, "CUBE"))
                type = CUBE;
            else
                throw std::runtime_error("unknown meta object type");
        } else if (ScriptReader::contains(line, "Radius ") || ScriptReader::contains(line, "Side ")) {
            readKeyFloats(line, &size, 1);
        } else if (ScriptReader::contains(line, "Revolution ")) {
            readKeyFloats(line, &revolution, 1);
        } else if (ScriptReader::contains(line, "Disk ")) {
            readKeyFloats(line, &disk, 1);
        } else if (ScriptReader::contains(line, "N ")) {
            readKeyFloats(line, &exponent, 1);
        } else if (ScriptReader::contains(line, "}")) {
            // The closing brace ends the loop; if the stream ends without one, the loop also ends
            // and the node is still returned.
            closed = true;
        } else {
            // The node is handed to dropNode rather than deleted here, and the caller gets null.
            loader.dropNode(node.release());
            return nullptr;
        }
    }
    // Without a "Type " line the node has no shape and adds nothing.
    if (type == SPHERE)
        node->makeSphere(size);
    else if (type == TORUS)
        node->makeTorus(revolution, disk);
    else if (type == CUBE)
        node->makeCube(exponent, size);
    // Counts one node read toward the loader's progress.
    loader.progressTick();
    return node.release();
}

// Bundles the group's kept state with a restore of the shape's placement only: centre and
// rotations, not sizes or kind.
KeptState MetaObject::keepState()
{
    // The shape follows the node's transform of the update before: the grid
    // above reads it before this node's next update.
    std::shared_ptr<const MetaShape> kept(shape ? shape->clone() : nullptr);
    return keptTogether({Group::keepState(), [this, kept] {
                             // Nothing is restored when either the kept clone or the current shape
                             // is missing.
                             if (!kept || !shape)
                                 return;
                             shape->center = kept->center;
                             if (auto* torus = dynamic_cast<MetaTorus*>(shape)) {
                                 // The static_cast relies on the clone having the shape's current
                                 // type, which holds while the shape is not replaced.
                                 const auto& from = static_cast<const MetaTorus&>(*kept);
                                 torus->rotation = from.rotation;
                                 torus->inverseRotation = from.inverseRotation;
                             } else if (auto* cube = dynamic_cast<MetaCube*>(shape)) {
                                 const auto& from = static_cast<const MetaCube&>(*kept);
                                 cube->rotation = from.rotation;
                                 cube->inverseRotation = from.inverseRotation;
                             }
                         }});
}

} // namespace SG
