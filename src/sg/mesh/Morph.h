#pragma once

#include "mesh/DynArray.h"
#include "sg/mesh/Mesh.h"

namespace SG {

class NodeReader;

// Blends between target meshes of equal vertex and triangle counts: a
// working mesh of its own, built from the first target, holds every frame
// the linear blend of the two neighbouring targets that the MorphAmount
// envelope picks (0 the first, 1 the second, 1.5 halfway to the third).
class Morph : public Mesh {
public:
    // A "NumMeshes " reservation above this is taken as this; the targets
    // still grow past it.
    static constexpr int MAX_RESERVED_TARGETS = 256;

    Morph();
    // Deletes the envelope and the working mesh; the targets stay with the registry.
    ~Morph() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    bool changesMesh() const override { return true; }

    // Throws for a negative count.
    void setNumMeshes(int count);
    // Appends a target; the first builds the working mesh. Throws when the
    // counts differ from the first target's. The new count minus one.
    int addMesh(::Mesh* target);
    // Takes ownership.
    void setMorphAmount(Envelope* envelope);
    int targetCount() const { return targets.getCount(); }
    ::Mesh* target(int index) const { return targets[index]; }

    // Reads a "Morph {" block; null when a line is not one of its keys.
    static Group* read(NodeReader& loader, std::istream& in);

    Envelope* morphAmount = nullptr;

private:
    DynArray<::Mesh*> targets;
};

} // namespace SG
