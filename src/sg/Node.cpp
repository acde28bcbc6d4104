/*
 * Holds a node's transform in two layers: local values (pivot, position, rotation, scale) that
 * evaluateKeyframer sets from the owned keyframer, and world values that updateWorldTransform
 * builds from the local ones and the parent's world values. Call evaluateKeyframer before
 * updateWorldTransform for each node, and update a parent before its children, because the child
 * reads the parent's world fields as they stand. Culling, overlap tests, worldToLocal and
 * pushWorldMatrix then use the world values of that last update. The node owns its keyframer and
 * its controllers; copyTo clones both, and the destructor deletes both.
 */
#include "sg/Node.h"

#include "anim/KeyframerLW.h"
#include "anim/TrackKeyframer.h"
#include "core/WriteIndent.h"
#include "math/Frustum.h"
#include "sg/Controller.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace SG {

Node::Node()
{
    // Both rotation matrices start as identity and both spheres sit at the origin with radius 1,
    // so a node used before its first update still has a defined transform.
    rotation.setIdentity();
    worldRotation.setIdentity();
    worldMatrix.setIdentity();
    boundingSphere.set(Vector3(), 1.0f);
    worldBoundingSphere.set(Vector3(), 1.0f);
}

Node::~Node()
{
    delete keyframer;
    // The list holds untyped values, so each one is cast back to a Controller and deleted, from
    // last to first; freeNodes then releases the list's own nodes.
    for (ListNode* node = controllers.last; node; node = node->prev)
        delete static_cast<Controller*>(node->value);
    controllers.freeNodes();
}

void Node::copyTo(NamedObject& other) const
{
    NamedObject::copyTo(other);
    Node* node = dynamic_cast<Node*>(&other);
    // A target that is not a Node gets only the name.
    if (!node)
        return;
    node->forceVisible = forceVisible;
    node->pivot = pivot;
    node->position = position;
    node->rotation = rotation;
    node->scale = scale;
    node->boundingSphere = boundingSphere;
    // The world values are copied as well, so the copy can be culled or drawn before its own first
    // update.
    node->worldPosition = worldPosition;
    node->worldRotation = worldRotation;
    node->worldScale = worldScale;
    node->worldBoundingSphere = worldBoundingSphere;
    node->worldMatrix = worldMatrix;
    if (keyframer)
        node->setKeyframer(keyframer->clone());
    // A controller whose clone is null is skipped; each copy is pointed at the new node before
    // that node takes ownership of it.
    for (ListNode* entry = controllers.first; entry; entry = entry->next)
        if (Controller* copy = static_cast<Controller*>(entry->value)->clone()) {
            copy->setNode(node);
            node->addController(copy);
        }
}

bool Node::write(std::ostream& out, int indent) const
{
    if (forceVisible) {
        writeIndent(out, indent + 1);
        out << "ForceVisible\tyes\n";
    }
    // A pivot at the origin is the default and writes no line.
    if (pivot.x != 0.0f || pivot.y != 0.0f || pivot.z != 0.0f) {
        writeIndent(out, indent + 1);
        out << "PivotPosition\t" << pivot.x << ' ' << pivot.y << ' ' << pivot.z << '\n';
    }
    // A KeyframerLW writes a Channel line and its envelope (two TABs deeper) for each non-null
    // channel; any other keyframer writes its own block.
    if (const KeyframerLW* lw = dynamic_cast<const KeyframerLW*>(keyframer)) {
        writeIndent(out, indent + 1);
        out << "KeyframerLW {\n";
        for (int i = 0; i < KeyframerLW::CHANNELS; ++i) {
            const Envelope* channel = lw->getChannel(i);
            if (!channel)
                continue;
            writeIndent(out, indent + 1);
            out << "Channel " << i << '\n';
            // The first failing write ends output at once and leaves the block unclosed.
            if (!channel->write(out, indent + 2))
                return false;
        }
        writeIndent(out, indent + 1);
        out << "}\n";
    } else if (keyframer) {
        // A track keyframer writes its own "Keyframer {" block.
        if (!keyframer->write(out))
            return false;
    }
    for (ListNode* entry = controllers.first; entry; entry = entry->next)
        if (!static_cast<Controller*>(entry->value)->write(out, indent + 1))
            return false;
    return true;
}

void Node::setKeyframer(Keyframer* next)
{
    // A null keyframer keeps the current one; passing the current pointer again does not delete
    // it.
    if (!next)
        return;
    if (next != keyframer)
        delete keyframer;
    keyframer = next;
}

void Node::setBoundingBox(const Vector3& minimum, const Vector3& maximum)
{
    // For the box (0,0,0) to (2,2,2): the centre is (1,1,1), the diagonal is √12 ≈ 3.46 and the
    // radius is ≈ 1.73, so every corner lies on the sphere.
    Vector3 center((minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f,
                   (minimum.z + maximum.z) * 0.5f);
    boundingSphere.set(center, minimum.distance(maximum) * 0.5f);
}

void Node::addController(Controller* controller)
{
    if (controller)
        controllers.pushBack(controller);
}

void Node::evaluateKeyframer(float time)
{
    // Without a keyframer, values given through setPosition, setScale or setRotation are
    // overwritten with the neutral transform.
    if (!keyframer) {
        position = Vector3();
        scale = Vector3(1.0f, 1.0f, 1.0f);
        rotation.setIdentity();
        return;
    }
    keyframer->evaluate(time);
    position = keyframer->position;
    scale = keyframer->scale;
    // LW keyframers give heading, pitch and bank angles; any other keyframer gives a rotation
    // matrix for the time.
    if (const KeyframerLW* lw = dynamic_cast<const KeyframerLW*>(keyframer))
        rotation.fromHeadingPitchBank(lw->heading, lw->pitch, lw->bank);
    else
        rotation = keyframer->getRotationMatrix(time);
}

void Node::updateWorldTransform(const Node* parent)
{
    Matrix4 toPivot, rotate, scaling, fromPivot, translate;
    translate.makeTranslation(position.x, position.y, position.z, 1.0f);
    toPivot.makeTranslation(pivot.x, pivot.y, pivot.z, 1.0f);
    scaling.makeScale(scale.x, scale.y, scale.z, 1.0f);
    fromPivot.makeTranslation(-pivot.x, -pivot.y, -pivot.z, 1.0f);
    // Composed as translate·toPivot·rotation·scaling·fromPivot, read right to left, so the pivot
    // stays fixed. Example with pivot (1,0,0), scale 2 and no rotation or position: (2,0,0)
    // becomes (1,0,0), then (2,0,0), then (3,0,0).
    Matrix4 local = translate.multiply(toPivot).multiply(rotation).multiply(scaling).multiply(fromPivot);

    if (parent) {
        // The world rotation ignores scale and pivot, and the world scale is a per-axis product:
        // parent (2,1,1) times child (1,3,1) gives (2,3,1).
        worldRotation = parent->worldRotation.multiply(rotation);
        worldMatrix = parent->worldMatrix.multiply(local);
        worldScale = Vector3(scale.x * parent->worldScale.x, scale.y * parent->worldScale.y,
                             scale.z * parent->worldScale.z);
        // Under a parent, the world position is where the full world matrix puts the local origin;
        // a root takes position as it stands.
        worldPosition = worldMatrix.transformPoint(Vector3());
    } else {
        worldRotation = rotation;
        worldMatrix = local;
        worldScale = scale;
        worldPosition = position;
    }
    // A mirroring (negative) scale grows the sphere like a positive one.
    float largest = std::max(std::fabs(worldScale.x), std::max(std::fabs(worldScale.y), std::fabs(worldScale.z)));
    // The radius grows by the largest absolute axis scale, so a scale of (1,-3,2) triples it.
    worldBoundingSphere.set(worldMatrix.transformPoint(boundingSphere.center), boundingSphere.radius * largest);
}

void Node::updateControllers(float time)
{
    for (ListNode* entry = controllers.first; entry; entry = entry->next)
        static_cast<Controller*>(entry->value)->update(time);
}

void Node::pushWorldMatrix() const
{
    glPushMatrix();
    // glMultMatrixf reads column-major order, so the matrix is transposed first; the caller must
    // balance this with glPopMatrix.
    glMultMatrixf(worldMatrix.transposed().m);
}

Vector3 Node::positionAt(float time) const
{
    return keyframer ? keyframer->getPosition(time) : position;
}

Matrix4 Node::rotationAt(float time) const
{
    return keyframer ? keyframer->getRotationMatrix(time) : rotation;
}

Vector3 Node::scaleAt(float time) const
{
    // Without a keyframer, the scale is always unit, even when the stored scale differs, while
    // positionAt and rotationAt return the stored values.
    return keyframer ? keyframer->getScale(time) : Vector3(1.0f, 1.0f, 1.0f);
}

int Node::cullTest(const Frustum& frustum) const
{
    // A forced-visible node skips the frustum test entirely.
    if (forceVisible)
        return 3;
    return frustum.containsSphere(worldBoundingSphere.center, worldBoundingSphere.radius) ? 2 : 0;
}

int Node::overlaps(const Node& other) const
{
    return worldBoundingSphere.intersects(other.worldBoundingSphere) ? 3 : 0;
}

Vector3 Node::worldToLocal(const Vector3& point) const
{
    // The offset from the world position is turned back with the transposed world rotation, then
    // divided by the world scale.
    Vector3 d = point.subtract(worldPosition);
    // The inverse rotation is the transpose: R^T · d.
    const float* r = worldRotation.m;
    Vector3 local(r[0] * d.x + r[4] * d.y + r[8] * d.z, r[1] * d.x + r[5] * d.y + r[9] * d.z,
                  r[2] * d.x + r[6] * d.y + r[10] * d.z);
    // The inverse scale divides; a zero scale leaves its axis as it is.
    if (worldScale.x != 0.0f)
        local.x /= worldScale.x;
    if (worldScale.y != 0.0f)
        local.y /= worldScale.y;
    if (worldScale.z != 0.0f)
        local.z /= worldScale.z;
    return local;
}

} // namespace SG
