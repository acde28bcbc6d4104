#pragma once

#include "sg/mesh/Mesh.h"

#include <memory>

class DeformerEntry;
struct DeformerBlock;

namespace SG {

class NodeReader;

// A Mesh node whose mesh runs through a chain of deformers every frame,
// from an owned copy of the undeformed vertices. Nodes that share a mesh
// share its deformed vertices; a mesh drawn from vertex buffers (static) is
// not deformed in place but through a dynamic copy of the node's own.
class DeformMesh : public Mesh {
public:
    DeformMesh();
    ~DeformMesh() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    KeptState keepState() override;
    bool changesMesh() const override { return true; }
    // Keeps a copy of the mesh's vertices as the undeformed source.
    void setMesh(::Mesh* mesh) override;

    // Appends the entry at the tail of the chain; takes ownership.
    void addDeformer(std::unique_ptr<DeformerEntry> entry);
    void applyDeformer(DeformerEntry& entry, const ::Mesh& input, ::Mesh& output, float time);
    const DeformerEntry* firstDeformer() const { return deformers; }
    const ::Mesh* getSource() const { return source; }
    // The mesh handed to setMesh (the drawn mesh may be a copy of it).
    ::Mesh* getSharedMesh() const { return shared; }

    // Reads a "DeformMesh {" block; null when a line is not one of its keys.
    static Group* read(NodeReader& loader, std::istream& in);

private:
    void takeDynamicCopy();

    DeformerEntry* deformers = nullptr;
    ::Mesh* source = nullptr;
    ::Mesh* shared = nullptr;
    ::Mesh* ownCopy = nullptr;
};

} // namespace SG
