#pragma once

#include "math/Vector3.h"
#include "sg/NamedObject.h"

#include <istream>
#include <string>
#include <vector>

namespace SG {

class Group;
class IKGoal;

// One joint of an IK chain: the node it moves, which of its axes may
// translate or rotate, the limits of its local position and Euler angles
// (radians) and the damping of each step.
class IKJoint : public NamedObject {
public:
    // Every field but the node, which the copy finds again by name.
    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    IKJoint* clone() const;

    // Reads an "IKJoint {" block; null on a line it does not know.
    static IKJoint* read(std::istream& in);

    void setObject(const std::string& text) { object = text; }
    void setObjectNode(Group* node) { objectNode = node; }
    Group* getObjectNode() const { return objectNode; }
    void setAllowTranslation(int axis, bool on) { allowTrn[axis] = on; }
    void setAllowRotation(int axis, bool on) { allowRot[axis] = on; }
    void setTranslationLimits(const Vector3& minimum, const Vector3& maximum);
    void setRotationLimits(const Vector3& minimum, const Vector3& maximum);
    void setTranslationDamping(const Vector3& damping);
    void setRotationDamping(const Vector3& damping);

    // Row axis of the parent's world rotation; the unit axis without a parent.
    Vector3 getAxis(int axis) const;
    // The node's world transform from its parent's.
    void refreshTransform();
    // One step along or about an axis; true when it was kept, which lowers
    // the error passed in to the new sum.
    bool stepTranslation(int axis, const std::vector<IKGoal*>& goals, float& error);
    bool stepRotation(int axis, const std::vector<IKGoal*>& goals, float& error);

    std::string object;
    Group* objectNode = nullptr;
    bool allowTrn[3] = {false, false, false};
    float minTrn[3] = {0.0f, 0.0f, 0.0f};
    float maxTrn[3] = {0.0f, 0.0f, 0.0f};
    float dampTrn[3] = {1.0f, 1.0f, 1.0f};
    bool allowRot[3] = {false, false, false};
    float minRot[3] = {0.0f, 0.0f, 0.0f};
    float maxRot[3] = {0.0f, 0.0f, 0.0f};
    float dampRot[3] = {1.0f, 1.0f, 1.0f};
};

} // namespace SG
