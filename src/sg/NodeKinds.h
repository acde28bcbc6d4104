#pragma once

#include <istream>

namespace SG {

class Controller;
class Group;
class NodeReader;

// One block kind of the scene script: its head, the node type it makes, the
// reader of its block and the link pass that resolves its names once the
// tree exists. A kind not built yet has no reader; the loader skips its
// blocks whole.
struct NodeKind {
    const char* head;
    int type;
    Group* (*read)(NodeReader& loader, std::istream& in);
    void (*link)(Group& node, Group& root);
};

// A block inside a node block that attaches a controller to the node.
struct ControllerKind {
    const char* head;
    Controller* (*read)(NodeReader& loader, std::istream& in);
};

struct NodeKindTable {
    const NodeKind* rows;
    int count;
};

// The child blocks in the order the loader tests them (longer heads first).
NodeKindTable childNodeKinds();
// The lighting-model roots in the order the loader looks for them.
NodeKindTable rootNodeKinds();
const ControllerKind& ikControllerKind();
// The row of a node type among the child kinds, or null.
const NodeKind* childKindOfType(int type);

} // namespace SG
