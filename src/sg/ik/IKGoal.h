#pragma once

#include "math/Vector3.h"
#include "sg/NamedObject.h"

#include <istream>
#include <string>

namespace SG {

class Group;

// One goal of an IK controller: an effector node to bring to a target node,
// with the weight of its pull. The nodes are found by name once the tree exists.
class IKGoal : public NamedObject {
public:
    // Every field, the node links included.
    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    IKGoal* clone() const;

    // Reads an "IKGoal {" block; null on a line it does not know.
    static IKGoal* read(std::istream& in);

    void setTarget(const std::string& text) { target = text; }
    void setEffector(const std::string& text) { effector = text; }
    void setWeight(float value) { weight = value; }
    void setTargetNode(Group* node) { targetNode = node; }
    void setEffectorNode(Group* node) { effectorNode = node; }

    // Both nodes found: the goal takes part in the sums.
    bool isLinked() const { return targetNode && effectorNode; }
    Vector3 targetPosition() const;
    Vector3 effectorPosition() const;
    float getWeight() const { return weight; }
    // Squared distance from effector to target; 0 unless linked.
    float goalError() const;

    std::string target;
    Group* targetNode = nullptr;
    std::string effector;
    Group* effectorNode = nullptr;
    float weight = 1.0f;
};

} // namespace SG
