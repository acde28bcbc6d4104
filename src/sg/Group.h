#pragma once

#include "core/KeptState.h"
#include "core/List.h"
#include "sg/Node.h"
#include "sg/NodeType.h"

class Envelope;
struct Frustum;

namespace SG {

// A node with children: the enable switch and its envelope, the type number
// and the per-frame traversals. Itself the plain "Group" node; every node
// kind derives from it.
class Group : public Node {
public:
    explicit Group(int nodeType = NODE_GROUP);
    // Deletes the children and the enable envelope and leaves the parent.
    ~Group() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    // The Group body at this indent, then the block's closing "}": how a
    // node kind's writer ends.
    bool writeBodyAndClose(std::ostream& out, int indent) const;
    // The kind's own per-frame work, before the world transform.
    virtual void updateSelf(float time);
    // Takes again what updateSelf took from the transform of the update
    // before, now from this update's; nothing for most kinds.
    virtual void settleSelf(float time);
    // The subtree without culling; disabled subtrees are skipped.
    virtual void render();
    // The subtree, each node drawn when its sphere passes the frustum.
    virtual void renderCulled(const Frustum& frustum);
    // The node's own geometry in its local frame.
    virtual void draw();
    // What puts the node back as it is now: the transform and switches of
    // its last update, and what its kind carries from one frame to the next.
    virtual KeptState keepState();
    // The same for the node and every node under it, enabled or not.
    KeptState keepSubtreeState();

    // Takes ownership.
    void setEnableEnvelope(Envelope* envelope);
    const Envelope* getEnableEnvelope() const { return enableEnvelope; }
    void enable() { enabled = true; }
    void disable() { enabled = false; }
    bool isEnabled() const { return enabled; }
    int getNodeType() const { return nodeType; }
    Group* getParent() const { return parent; }

    // Appends the child and becomes its parent; null is ignored.
    void addChild(Group* child);
    // Unlinks a child of this group; false for any other node.
    bool removeChild(Group* child);

    void update(float time);
    // After an update: settleSelf over the enabled subtree, children first,
    // which leaves what updates repeated at the same time would come to.
    void settle(float time);
    // The directional and spot lights of the enabled subtree (defined with
    // the lights, in lighting/Light.cpp).
    void switchLightsOn();
    void switchLightsOff();
    // The subtree flattened into a list of Group pointers (not owned).
    void collectVisible(const Frustum& frustum, List& list);
    void collectAll(List& list);
    // This node or the first of its subtree in pre-order with exactly this name.
    Group* find(const std::string& text);

    bool enabled = true;
    Envelope* enableEnvelope = nullptr;
    bool drawn = false;
    int nodeType;
    List children;
    Group* parent = nullptr;

private:
    // push, drawn, draw, pop.
    void drawInWorld();
};

} // namespace SG
