/*
 * Tree of scene nodes: each Group owns its children in a List and keeps a pointer back to its
 * parent. Each frame, update runs the enable envelope, keyframer, the kind's updateSelf and the
 * world transform top-down, then the children, then the controllers, so controllers see the
 * subtree already moved; settle then visits children before their parent. render, renderCulled and
 * the collect methods visit only enabled subtrees. keepState returns a closure that puts
 * transforms and switches back.
 */
#include "sg/Group.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "core/WriteIndent.h"
#include "sg/Camera.h"

#include <GL/gl.h>

#include <cmath>

namespace SG {

Group::Group(int nodeType) : nodeType(nodeType) {}

Group::~Group()
{
    // Children are deleted from last to first, each with its parent cleared first, so its
    // destructor does not call removeChild on the list that is being walked.
    for (ListNode* node = children.last; node;) {
        ListNode* previous = node->prev;
        Group* child = static_cast<Group*>(node->value);
        child->parent = nullptr;
        delete child;
        node = previous;
    }
    // The list nodes, left in place while the children were deleted, are released here.
    children.freeNodes();
    delete enableEnvelope;
    // A node deleted on its own unlinks itself from its parent's list.
    if (parent)
        parent->removeChild(this);
}

void Group::copyTo(NamedObject& other) const
{
    Node::copyTo(other);
    Group* group = dynamic_cast<Group*>(&other);
    if (!group)
        return;
    group->enabled = enabled;
    group->setEnableEnvelope(enableEnvelope ? enableEnvelope->clone() : nullptr);
    group->drawn = drawn;
    // nodeType is copied too, so the target reports the source's type.
    group->nodeType = nodeType;
}

bool Group::write(std::ostream& out, int indent) const
{
    // Only a plain group writes its own header and braces; other kinds write their header
    // themselves and close with writeBodyAndClose.
    if (nodeType == NODE_GROUP) {
        writeIndent(out, indent);
        out << "Group {\n";
    }
    if (!NamedObject::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    out << "Enable\t" << (enabled ? "yes" : "no") << '\n';
    if (enableEnvelope && !writeEnvelopeBlock(out, "Enable", *enableEnvelope, indent + 1, indent + 2))
        return false;
    if (!Node::write(out, indent))
        return false;
    // Children are written one level deeper; the first failing write stops the walk and returns
    // false.
    for (ListNode* node = children.first; node; node = node->next)
        if (!static_cast<Group*>(node->value)->write(out, indent + 1))
            return false;
    if (nodeType == NODE_GROUP) {
        writeIndent(out, indent);
        out << "}\n";
    }
    return true;
}

bool Group::writeBodyAndClose(std::ostream& out, int indent) const
{
    if (!Group::write(out, indent))
        return false;
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

void Group::updateSelf(float) {}

void Group::settleSelf(float) {}

void Group::draw() {}

KeptState Group::keepState()
{
    struct Kept {
        Vector3 position, scale, worldPosition, worldScale;
        Matrix4 rotation, worldRotation, worldMatrix;
        BoundingSphere boundingSphere, worldBoundingSphere;
        bool enabled, drawn;
    };
    // The snapshot is taken by value now; the closure captures this, so the node must still exist
    // when it is called.
    const Kept kept{position, scale, worldPosition, worldScale, rotation, worldRotation, worldMatrix,
                    boundingSphere, worldBoundingSphere, enabled, drawn};
    return [this, kept] {
        position = kept.position;
        scale = kept.scale;
        worldPosition = kept.worldPosition;
        worldScale = kept.worldScale;
        rotation = kept.rotation;
        worldRotation = kept.worldRotation;
        worldMatrix = kept.worldMatrix;
        boundingSphere = kept.boundingSphere;
        worldBoundingSphere = kept.worldBoundingSphere;
        enabled = kept.enabled;
        drawn = kept.drawn;
    };
}

KeptState Group::keepSubtreeState()
{
    // This node's state comes first, then each child's subtree in list order, disabled ones
    // included.
    std::vector<KeptState> kept{keepState()};
    for (ListNode* node = children.first; node; node = node->next)
        kept.push_back(static_cast<Group*>(node->value)->keepSubtreeState());
    return keptTogether(std::move(kept));
}

void Group::setEnableEnvelope(Envelope* envelope)
{
    // Passing the envelope already held does nothing, instead of deleting it and then keeping it.
    if (envelope == enableEnvelope)
        return;
    delete enableEnvelope;
    enableEnvelope = envelope;
}

void Group::addChild(Group* child)
{
    if (!child)
        return;
    // A child that still has another parent stays in that parent's list; only the back pointer
    // changes.
    children.pushBack(child);
    child->parent = this;
}

bool Group::removeChild(Group* child)
{
    // A node whose parent is not this group returns false without walking the list.
    if (!child || child->parent != this)
        return false;
    for (ListNode* node = children.first; node; node = node->next) {
        if (node->value == child) {
            children.erase(node);
            child->parent = nullptr;
            return true;
        }
    }
    return false;
}

void Group::update(float time)
{
    // drawn is reset on every update, disabled nodes included, so it is true only after a render
    // draws the node.
    drawn = false;
    if (enableEnvelope)
        enabled = std::ceil(enableEnvelope->evaluate(time)) != 0.0f;
    if (!enabled)
        return;
    evaluateKeyframer(time);
    updateSelf(time);
    // The world transform is built after updateSelf and before the children, each of which is then
    // updated with this node as its parent.
    updateWorldTransform(parent);
    for (ListNode* node = children.first; node; node = node->next)
        static_cast<Group*>(node->value)->update(time);
    updateControllers(time);
    // Cameras copy their world transform last, after the controllers have moved the node.
    if (nodeType == NODE_CAMERA)
        if (Camera* camera = dynamic_cast<Camera*>(this))
            camera->updateFromNode();
}

void Group::settle(float time)
{
    // Disabled subtrees are skipped, as in update, so their nodes are not settled.
    if (!enabled)
        return;
    for (ListNode* node = children.first; node; node = node->next)
        static_cast<Group*>(node->value)->settle(time);
    settleSelf(time);
}

void Group::drawInWorld()
{
    pushWorldMatrix();
    // drawn marks the nodes actually drawn this frame.
    drawn = true;
    draw();
    glPopMatrix();
}

void Group::render()
{
    if (!enabled)
        return;
    drawInWorld();
    for (ListNode* node = children.first; node; node = node->next)
        static_cast<Group*>(node->value)->render();
}

void Group::renderCulled(const Frustum& frustum)
{
    if (!enabled)
        return;
    // Camera nodes are never drawn; bit 2 of cullTest decides visibility, and children are tested
    // even when their parent fails.
    if (nodeType != NODE_CAMERA && (cullTest(frustum) & 2))
        drawInWorld();
    for (ListNode* node = children.first; node; node = node->next)
        static_cast<Group*>(node->value)->renderCulled(frustum);
}

void Group::collectVisible(const Frustum& frustum, List& list)
{
    if (!enabled)
        return;
    // The same test as renderCulled, collecting nodes instead of drawing them.
    if (nodeType != NODE_CAMERA && (cullTest(frustum) & 2))
        list.pushBack(this);
    for (ListNode* node = children.first; node; node = node->next)
        static_cast<Group*>(node->value)->collectVisible(frustum, list);
}

void Group::collectAll(List& list)
{
    // Unlike keepSubtreeState, a disabled node and its whole subtree are left out of the list.
    if (!enabled)
        return;
    list.pushBack(this);
    for (ListNode* node = children.first; node; node = node->next)
        static_cast<Group*>(node->value)->collectAll(list);
}

Group* Group::find(const std::string& text)
{
    if (name == text)
        return this;
    for (ListNode* node = children.first; node; node = node->next)
        if (Group* found = static_cast<Group*>(node->value)->find(text))
            return found;
    return nullptr;
}

} // namespace SG
