#pragma once

#include "sg/Group.h"

#include <istream>

class Octree;

namespace SG {

class NodeReader;

// The scene node of one octree over a registry mesh. It draws the leaves in
// the current camera's view; the boxes are in the mesh's own frame, so the
// culling is exact only where the node's world transform is the identity.
class Octree : public Group {
public:
    Octree();
    ~Octree() override; // deletes the octree

    // The group part only: the copy has no octree.
    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void draw() override;

    // Takes ownership, deleting the one held before, and bounds the node by
    // the root box.
    void setOctree(::Octree* octree);
    ::Octree* getOctree() const { return octree; }

    // The two passes of the shadow map: opaque or blended batches only.
    void drawOpaque(bool withShaders);
    void drawBlended(bool withShaders);
    // The opaque part in the current colour, for the shadow map's passes.
    void drawCaster();

    // Reads an "Octree {" block.
    static Group* read(NodeReader& loader, std::istream& in);

private:
    ::Octree* octree = nullptr;
};

} // namespace SG
