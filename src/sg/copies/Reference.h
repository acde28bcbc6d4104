#pragma once

#include "sg/Group.h"

#include <string>


namespace SG {

class NodeReader;

// Draws another node's own geometry (not its children) again under this
// node's transform. The name is resolved once the scene is read.
class Reference : public Group {
public:
    Reference();

    bool write(std::ostream& out, int indent) const override;
    // The target's draw, when one is linked.
    void draw() override;

    void setRefName(const std::string& name) { refNodeName = name; }
    const std::string& refName() const { return refNodeName; }
    // False (nothing set) when drawing the node would reach this reference
    // again through a chain of references; null unlinks.
    bool setTarget(Group* node);
    Group* getTarget() const { return targetNode; }

    // Reads a "Reference {" block.
    static Group* read(NodeReader& loader, std::istream& in);
    // Looks the name up from the root; a cycle is logged and left unlinked.
    static void linkNode(Group& node, Group& root);

private:
    std::string refNodeName;
    Group* targetNode = nullptr;
};

} // namespace SG
