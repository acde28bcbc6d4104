#pragma once

#include "sg/Group.h"
#include "sg/mesh/PointSprites.h"

class Mesh;

namespace SG {

class NodeReader;

// Draws an edge mesh of the registry, with optional point sprites at its vertices.
class EdgeMesh : public Group {
public:
    EdgeMesh();

    void copyTo(NamedObject& other) const override;
    // The block head, "Object ", the particle keys and the group part.
    bool write(std::ostream& out, int indent) const override;
    void draw() override;

    ::Mesh* getMesh() const { return mesh; }

    // Reads an "EdgeMesh {" block; one without "Object " draws nothing.
    static Group* read(NodeReader& loader, std::istream& in);

    ::Mesh* mesh = nullptr;
    bool particles = false;
    PointSprites sprites{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace SG
