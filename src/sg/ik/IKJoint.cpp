/*
 * Holds one IK joint's setup, reads and writes it as an IKJoint block, and performs the
 * single-axis steps the controller's sweeps ask for. Each step computes an ideal move from all
 * linked goals, scales it by damping and clamps it to the joint's local limits. It then predicts
 * where the effectors would land if carried rigidly by that move, and it applies the move to the
 * node only when the predicted squared-error sum is below the one passed in. Axes come from the
 * parent's world rotation.
 */
#include "sg/ik/IKJoint.h"

#include "core/KeyNumbers.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "math/Matrix4.h"
#include "sg/Group.h"
#include "sg/NodeReader.h"
#include "sg/ik/IKGoal.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace SG {

namespace {

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float squaredDistance(const Vector3& a, const Vector3& b)
{
    Vector3 d = a.subtract(b);
    return dot(d, d);
}

float& component(Vector3& v, int axis)
{
    // Any axis other than 0 or 1 selects z; the returned reference lets callers write through it.
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

void copyThree(const Vector3& v, float* to)
{
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

// Three numbers after the keyword; missing ones read as 0.
void readThree(const std::string& line, float* to)
{
    // Zeroing first means "MinTrn 1 2" gives 1, 2, 0.
    std::fill(to, to + 3, 0.0f);
    readKeyFloats(line, to, 3);
}

void writeThree(std::ostream& out, int indent, const char* key, const float* v)
{
    writeIndent(out, indent);
    out << key << '\t' << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
}

void writeYes(std::ostream& out, int indent, const char* key, bool on)
{
    writeIndent(out, indent);
    out << key << '\t' << (on ? "yes" : "no") << '\n';
}

const char* const allowTrnKeys[3] = {"AllowTrnX", "AllowTrnY", "AllowTrnZ"};
const char* const allowRotKeys[3] = {"AllowRotX", "AllowRotY", "AllowRotZ"};

} // namespace

void IKJoint::copyTo(NamedObject& other) const
{
    NamedObject::copyTo(other);
    IKJoint* joint = dynamic_cast<IKJoint*>(&other);
    if (!joint)
        return;
    joint->object = object;
    // The link is not copied; the controller relinks its clones by name.
    joint->objectNode = nullptr;
    std::copy(allowTrn, allowTrn + 3, joint->allowTrn);
    std::copy(minTrn, minTrn + 3, joint->minTrn);
    std::copy(maxTrn, maxTrn + 3, joint->maxTrn);
    std::copy(dampTrn, dampTrn + 3, joint->dampTrn);
    std::copy(allowRot, allowRot + 3, joint->allowRot);
    std::copy(minRot, minRot + 3, joint->minRot);
    std::copy(maxRot, maxRot + 3, joint->maxRot);
    std::copy(dampRot, dampRot + 3, joint->dampRot);
}

IKJoint* IKJoint::clone() const
{
    IKJoint* copy = new IKJoint;
    copyTo(*copy);
    return copy;
}

bool IKJoint::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "IKJoint {\n";
    if (!NamedObject::write(out, indent))
        return false;
    int in = indent + 1;
    // Only a node that was found.
    if (objectNode) {
        writeIndent(out, in);
        out << "Object\t\"" << objectNode->getName() << "\"\n";
    }
    for (int i = 0; i < 3; ++i)
        writeYes(out, in, allowTrnKeys[i], allowTrn[i]);
    writeThree(out, in, "MinTrn", minTrn);
    writeThree(out, in, "MaxTrn", maxTrn);
    writeThree(out, in, "DampTrn", dampTrn);
    for (int i = 0; i < 3; ++i)
        writeYes(out, in, allowRotKeys[i], allowRot[i]);
    // Radians, as the reader stores them and the solver compares them.
    writeThree(out, in, "MinRot", minRot);
    writeThree(out, in, "MaxRot", maxRot);
    writeThree(out, in, "DampRot", dampRot);
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

IKJoint* IKJoint::read(std::istream& in)
{
    auto joint = std::make_unique<IKJoint>();
    std::string line;
    while (nextLine(in, line)) {
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        // Object lines are checked first and skipped at once, so a quoted name is never read as
        // another key.
        if (has("Object")) {
            joint->object = ScriptReader::quoted(line);
            continue;
        }
        bool taken = false;
        for (int i = 0; i < 3 && !taken; ++i)
            if ((taken = has(allowTrnKeys[i])))
                joint->allowTrn[i] = has("yes");
        if (taken)
            continue;
        if (has("MinTrn")) {
            readThree(line, joint->minTrn);
        } else if (has("MaxTrn")) {
            readThree(line, joint->maxTrn);
        } else if (has("DampTrn")) {
            readThree(line, joint->dampTrn);
        } else {
            for (int i = 0; i < 3 && !taken; ++i)
                if ((taken = has(allowRotKeys[i])))
                    joint->allowRot[i] = has("yes");
            if (taken)
                continue;
            if (has("MinRot"))
                readThree(line, joint->minRot);
            else if (has("MaxRot"))
                readThree(line, joint->maxRot);
            else if (has("DampRot"))
                readThree(line, joint->dampRot);
            else if (has("Name"))
                joint->setName(ScriptReader::quoted(line));
            else if (has("}"))
                break;
            else
                return nullptr;
        }
    }
    return joint.release();
}

void IKJoint::setTranslationLimits(const Vector3& minimum, const Vector3& maximum)
{
    copyThree(minimum, minTrn);
    copyThree(maximum, maxTrn);
}

void IKJoint::setRotationLimits(const Vector3& minimum, const Vector3& maximum)
{
    copyThree(minimum, minRot);
    copyThree(maximum, maxRot);
}

void IKJoint::setTranslationDamping(const Vector3& damping)
{
    copyThree(damping, dampTrn);
}

void IKJoint::setRotationDamping(const Vector3& damping)
{
    copyThree(damping, dampRot);
}

Vector3 IKJoint::getAxis(int axis) const
{
    const Group* parent = objectNode ? objectNode->getParent() : nullptr;
    if (!parent)
        return Vector3(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    // Rows are four floats apart, so axis 1 reads m[4], m[5] and m[6].
    const float* row = parent->worldRotation.m + 4 * axis;
    return Vector3(row[0], row[1], row[2]);
}

void IKJoint::refreshTransform()
{
    if (objectNode)
        objectNode->updateWorldTransform(objectNode->getParent());
}

bool IKJoint::stepTranslation(int axis, const std::vector<IKGoal*>& goals, float& error)
{
    if (!objectNode)
        return false;
    Vector3 a = getAxis(axis);
    float num = 0.0f, den = 0.0f;
    for (const IKGoal* goal : goals) {
        if (!goal->isLinked())
            continue;
        // Each goal adds its weighted projection of the gap from effector to target onto the axis;
        // one goal of weight 1, axis (1,0,0) and gap (2,1,0) give d = 2.
        num += goal->getWeight() * dot(a, goal->targetPosition().subtract(goal->effectorPosition()));
        den += goal->getWeight();
    }
    // With no linked goal, or weights summing to about zero, there is no direction and no step.
    if (std::fabs(den) <= 1e-8f)
        return false;
    float d = num / den;
    // Damping only shrinks a step: 0.5 halves d, and 1 or more leaves it unchanged.
    if (dampTrn[axis] < 1.0f)
        d *= dampTrn[axis];

    Vector3 p = objectNode->position;
    float old = component(p, axis);
    float c = old + d;
    // The new value is clamped and d is reset to the move actually made: old 0.5, d 1 and max 1
    // give position 1 and d 0.5. With both limits left at 0, the axis stays at 0.
    if (c > minTrn[axis]) {
        if (c < maxTrn[axis]) {
            component(p, axis) = c;
        } else {
            component(p, axis) = maxTrn[axis];
            d = maxTrn[axis] - old;
        }
    } else {
        component(p, axis) = minTrn[axis];
        d = minTrn[axis] - old;
    }

    float next = 0.0f;
    for (const IKGoal* goal : goals) {
        if (!goal->isLinked())
            continue;
        Vector3 e = goal->effectorPosition();
        // Each effector is taken to move rigidly d along the axis; like goalError, the sum ignores
        // weights.
        Vector3 moved(e.x + d * a.x, e.y + d * a.y, e.z + d * a.z);
        next += squaredDistance(goal->targetPosition(), moved);
    }
    // Only a strict decrease is kept; an equal sum or a NaN rejects the step and leaves the node
    // and error untouched.
    if (!(next < error))
        return false;
    error = next;
    objectNode->setPosition(p);
    return true;
}

bool IKJoint::stepRotation(int axis, const std::vector<IKGoal*>& goals, float& error)
{
    if (!objectNode)
        return false;
    Vector3 a = getAxis(axis);
    Vector3 j = objectNode->worldPosition;
    float s = 0.0f, c = 0.0f;
    for (const IKGoal* goal : goals) {
        if (!goal->isLinked())
            continue;
        Vector3 e = goal->effectorPosition().subtract(j);
        Vector3 t = goal->targetPosition().subtract(j);
        Vector3 ae = a.cross(e);
        // For a unit axis, a×(a×e) is minus e's part across the axis, so s and c are the sine and
        // cosine coefficients of the weighted sum of t·R(θ)e, and atan2(s, c) maximises it. For
        // example, axis (0,0,1), e (1,0,0) and t (0,1,0) give s 1, c 0 and θ π/2, which turns e
        // onto t.
        s += goal->getWeight() * dot(t, ae);
        c -= goal->getWeight() * dot(t, a.cross(ae));
    }
    // With no linked goal, or no turn that changes the sum, both coefficients vanish and there is
    // no step.
    if (s * s + c * c <= 1e-8f)
        return false;
    float theta = std::atan2(s, c);
    if (dampRot[axis] < 1.0f)
        theta *= dampRot[axis];

    // The local rotation is Rz(z)·Ry(y)·Rx(x).
    float angles[3];
    // The arguments run z, y, x, so angles[axis] holds the angle about that axis.
    objectNode->rotation.toEulerZYX(angles[2], angles[1], angles[0]);
    float& g = angles[axis];
    // The clamp mirrors stepTranslation and resets theta to the turn allowed: angle 0.2, theta 0.5
    // and max 0.5 give 0.5 and theta 0.3.
    if (g + theta > minRot[axis]) {
        if (g + theta < maxRot[axis]) {
            g += theta;
        } else {
            theta = maxRot[axis] - g;
            g = maxRot[axis];
        }
    } else {
        theta = minRot[axis] - g;
        g = minRot[axis];
    }

    Matrix4 r;
    // Predicts each effector turned by theta about the axis through the joint's world position.
    r.fromAxisAngle(a, theta);
    float next = 0.0f;
    for (const IKGoal* goal : goals) {
        if (!goal->isLinked())
            continue;
        Vector3 turned = r.transformPoint(goal->effectorPosition().subtract(j));
        Vector3 moved(j.x + turned.x, j.y + turned.y, j.z + turned.z);
        next += squaredDistance(goal->targetPosition(), moved);
    }
    if (!(next < error))
        return false;
    error = next;
    Matrix4 rotation;
    // The clamped Euler angles, not r, become the node's new local rotation.
    rotation.fromEulerZYX(angles[2], angles[1], angles[0]);
    objectNode->setRotation(rotation);
    return true;
}

} // namespace SG
