/*
 * Copies, writes and reads one IK goal and gives the controller its effector and target world
 * positions and its squared error. The node links are set from outside by name; until both are set
 * the goal gives zero positions and zero error, and the step methods skip it.
 */
#include "sg/ik/IKGoal.h"

#include "core/KeyNumbers.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "sg/Group.h"
#include "sg/NodeReader.h"

#include <memory>

namespace SG {

void IKGoal::copyTo(NamedObject& other) const
{
    NamedObject::copyTo(other);
    IKGoal* goal = dynamic_cast<IKGoal*>(&other);
    if (!goal)
        return;
    goal->target = target;
    // Unlike IKJoint::copyTo, the links are copied; IKController::copyTo clears them on its
    // clones.
    goal->targetNode = targetNode;
    goal->effector = effector;
    goal->effectorNode = effectorNode;
    goal->weight = weight;
}

IKGoal* IKGoal::clone() const
{
    IKGoal* copy = new IKGoal;
    copyTo(*copy);
    return copy;
}

bool IKGoal::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "IKGoal {\n";
    if (!NamedObject::write(out, indent))
        return false;
    // Only the nodes that were found.
    if (targetNode) {
        writeIndent(out, indent + 1);
        out << "Target\t\"" << targetNode->getName() << "\"\n";
    }
    if (effectorNode) {
        writeIndent(out, indent + 1);
        out << "Effector\t\"" << effectorNode->getName() << "\"\n";
    }
    writeIndent(out, indent + 1);
    out << "Weight\t" << weight << '\n';
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

IKGoal* IKGoal::read(std::istream& in)
{
    auto goal = std::make_unique<IKGoal>();
    std::string line;
    while (nextLine(in, line)) {
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        if (has("Name")) {
            goal->setName(ScriptReader::quoted(line));
        } else if (has("Weight")) {
            readKeyFloats(line, &goal->weight, 1);
        } else if (has("Target")) {
            goal->target = ScriptReader::quoted(line);
        } else if (has("Effector")) {
            goal->effector = ScriptReader::quoted(line);
        } else if (has("}")) {
            break;
        } else {
            // An unknown line gives null, and the unique_ptr deletes the partial goal.
            return nullptr;
        }
    }
    return goal.release();
}

Vector3 IKGoal::targetPosition() const
{
    return targetNode ? targetNode->worldPosition : Vector3();
}

Vector3 IKGoal::effectorPosition() const
{
    return effectorNode ? effectorNode->worldPosition : Vector3();
}

float IKGoal::goalError() const
{
    if (!isLinked())
        return 0.0f;
    Vector3 d = targetNode->worldPosition.subtract(effectorNode->worldPosition);
    // Weight is not applied: target (3,4,0) and an effector at the origin give 25 whatever the
    // weight.
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace SG
