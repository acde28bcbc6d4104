/*
 * Runs cyclic coordinate descent over a chain of IK joints, and reads, writes and copies the
 * controller's setup. Joints and goals are owned in two vectors whose room is set by NumJoints and
 * NumGoals, so a count must come before the blocks it covers. Nodes are found by name: init
 * searches the given root and logs failures, while a copy relinks quietly at its first update.
 * Each update sums the goals' squared errors, then sweeps the joints, and each allowed axis moves
 * only when its step lowers that sum.
 */
#include "sg/ik/IKController.h"

#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "sg/Group.h"
#include "sg/NodeReader.h"
#include "sg/ik/IKGoal.h"
#include "sg/ik/IKJoint.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace SG {

namespace {

void logMissing(const char* what, const std::string& name)
{
    if (Logger::instance)
        Logger::instance->printf("%s\"%s\"", what, name.c_str());
}

// The node of that name under the first root, else under the second.
Group* findIn(Group* first, Group* second, const std::string& name)
{
    // With a null first root only the second is searched; the second is skipped when null or the
    // same node as the first.
    Group* found = first ? first->find(name) : nullptr;
    if (!found && second && second != first)
        found = second->find(name);
    return found;
}

} // namespace

IKController::IKController() : Controller(0) {}

IKController::~IKController()
{
    for (IKJoint* joint : joints)
        delete joint;
    for (IKGoal* goal : goals)
        delete goal;
}

void IKController::setNumJoints(int n)
{
    // Room only grows, so setNumJoints(3) after setNumJoints(5) keeps 5, and it never falls below
    // the joints already held.
    if (n > jointCapacity)
        jointCapacity = n;
}

void IKController::setNumGoals(int n)
{
    if (n > goalCapacity)
        goalCapacity = n;
}

bool IKController::addJoint(IKJoint* joint)
{
    if (!joint)
        return false;
    // With no room the joint is deleted at once, so the pointer must not be used after a false
    // return; an IKJoint block read before its NumJoints line is lost this way.
    if (int(joints.size()) >= jointCapacity) {
        delete joint;
        return false;
    }
    joints.push_back(joint);
    return true;
}

bool IKController::addGoal(IKGoal* goal)
{
    if (!goal)
        return false;
    if (int(goals.size()) >= goalCapacity) {
        delete goal;
        return false;
    }
    goals.push_back(goal);
    return true;
}

void IKController::copyTo(NamedObject& other) const
{
    NamedObject::copyTo(other);
    // A target that is not an IKController gets only the NamedObject part.
    IKController* copy = dynamic_cast<IKController*>(&other);
    if (!copy)
        return;
    copy->node = node;
    copy->processOrder = processOrder;
    copy->numIterations = numIterations;
    // Room is set to the exact counts first, so every clone fits.
    copy->setNumJoints(int(joints.size()));
    copy->setNumGoals(int(goals.size()));
    for (const IKJoint* joint : joints)
        copy->addJoint(joint->clone());
    for (const IKGoal* goal : goals) {
        IKGoal* clone = goal->clone();
        // IKGoal::copyTo keeps the node links, so they are cleared here; otherwise they would
        // still point at the source's nodes.
        clone->setTargetNode(nullptr);
        clone->setEffectorNode(nullptr);
        copy->addGoal(clone);
    }
    copy->copied = true;
}

Controller* IKController::clone() const
{
    IKController* copy = new IKController;
    copyTo(*copy);
    return copy;
}

void IKController::init(Group* root)
{
    // Only this path logs missing names; with a null second root each name is searched under root
    // alone.
    link(root, nullptr, true);
}

void IKController::link(Group* near, Group* root, bool report)
{
    for (IKJoint* joint : joints) {
        // A name not found leaves the link null, which update skips for joints and isLinked skips
        // for goals.
        joint->setObjectNode(findIn(near, root, joint->object));
        if (!joint->getObjectNode() && report)
            logMissing("unable to find IKJoint node ", joint->object);
    }
    for (IKGoal* goal : goals) {
        goal->setTargetNode(findIn(near, root, goal->target));
        if (!goal->targetNode && report)
            logMissing("unable to find IKGoal target", goal->target);
        goal->setEffectorNode(findIn(near, root, goal->effector));
        if (!goal->effectorNode && report)
            logMissing("unable to find IKGoal effector", goal->effector);
    }
}

void IKController::linkCopy()
{
    // The copy's nodes lie under the copied node; names not there are
    // looked for in the rest of the tree it stands in.
    copied = false;
    // When the controlled node is not a Group, near is null and every joint and goal is left
    // unlinked.
    Group* near = dynamic_cast<Group*>(node);
    Group* top = near;
    while (top && top->getParent())
        top = top->getParent();
    link(near, top, false);
}

void IKController::refreshFrom(int first)
{
    // With first 2 of five joints, joints 2, 3 and 4 are refreshed in list order and joints 0 and
    // 1 are left as they are.
    for (int k = first; k < int(joints.size()); ++k)
        joints[k]->refreshTransform();
}

void IKController::update(float)
{
    if (copied)
        linkCopy();
    refreshFrom(0);
    float error = 0.0f;
    // Weights shape each step's direction but not this sum, which the step methods compare against
    // and lower.
    for (const IKGoal* goal : goals)
        error += goal->goalError();
    int n = int(joints.size());
    // A negative NumIterations gives no sweep at all.
    int sweeps = std::min(numIterations, MAX_SWEEPS);
    for (int iteration = 0; iteration < sweeps; ++iteration) {
        // A sweep that keeps no step leaves the chain as it was, and so
        // would every sweep after it.
        bool moved = false;
        for (int visit = 0; visit < n; ++visit) {
            // For three joints ROOT_TO_END visits 0, 1, 2 and END_TO_ROOT visits 2, 1, 0.
            int k = processOrder == ROOT_TO_END ? visit : n - 1 - visit;
            IKJoint* joint = joints[k];
            if (!joint->getObjectNode())
                continue;
            // Translations are tried before rotations; a kept step lowers error, so each later
            // step must beat the new sum.
            for (int i = 0; i < 3; ++i)
                if (joint->allowTrn[i] && joint->stepTranslation(i, goals, error)) {
                    // The next axis then works from the moved world positions.
                    refreshFrom(k);
                    moved = true;
                }
            for (int i = 0; i < 3; ++i)
                if (joint->allowRot[i] && joint->stepRotation(i, goals, error)) {
                    refreshFrom(k);
                    moved = true;
                }
        }
        if (!moved)
            break;
    }
}

bool IKController::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "IKController {\n";
    if (!NamedObject::write(out, indent))
        return false;
    int in = indent + 1;
    if (node) {
        writeIndent(out, in);
        out << "ControlObject\t\"" << node->getName() << "\"\n";
    }
    writeIndent(out, in);
    out << "NumIterations\t" << numIterations << '\n';
    writeIndent(out, in);
    out << "ProcessOrder\t" << (processOrder == END_TO_ROOT ? "END_TO_ROOT" : "ROOT_TO_END") << '\n';
    if (!joints.empty()) {
        writeIndent(out, in);
        // The count is written before the blocks, so read grows the room before addJoint is
        // called.
        out << "NumJoints\t" << joints.size() << '\n';
        for (const IKJoint* joint : joints)
            if (!joint->write(out, in))
                return false;
    }
    if (!goals.empty()) {
        writeIndent(out, in);
        out << "NumGoals\t" << goals.size() << '\n';
        for (const IKGoal* goal : goals)
            if (!goal->write(out, in))
                return false;
    }
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

Controller* IKController::read(NodeReader& loader, std::istream& in)
{
    // The unique_ptr frees the partial controller when an exception leaves the loop.
    auto controller = std::make_unique<IKController>();
    std::string line;
    while (nextLine(in, line)) {
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        int value = 0;
        // Keys are matched as substrings anywhere in the line, so the first matching branch wins,
        // and a keyed line holding "}" goes to its key rather than ending the block.
        if (has("ControlObject")) {
            // The controlled node is the one whose block holds the controller.
        } else if (has("Name")) {
            controller->setName(ScriptReader::quoted(line));
        } else if (has("IKJoint {")) {
            IKJoint* joint = IKJoint::read(in);
            if (!joint)
                throw std::runtime_error("unable to load IKJoint");
            // A joint beyond the room set by an earlier NumJoints line is deleted here without an
            // error.
            controller->addJoint(joint);
        } else if (has("IKGoal {")) {
            IKGoal* goal = IKGoal::read(in);
            if (!goal)
                throw std::runtime_error("unable to load IKGoal");
            controller->addGoal(goal);
        } else if (has("NumIterations")) {
            if (readKeyInt(line, value))
                controller->setNumIterations(value);
        } else if (has("ProcessOrder")) {
            // Any ProcessOrder line without END_TO_ROOT, an unknown word included, selects
            // ROOT_TO_END.
            controller->setProcessOrder(has("END_TO_ROOT") ? END_TO_ROOT : ROOT_TO_END);
        } else if (has("NumJoints")) {
            if (readKeyInt(line, value))
                controller->setNumJoints(value);
        } else if (has("NumGoals")) {
            if (readKeyInt(line, value))
                controller->setNumGoals(value);
        } else if (has("}")) {
            break;
        } else {
            throw std::runtime_error("unknown IKController token:" + line);
        }
    }
    loader.progressTick();
    return controller.release();
}

} // namespace SG
