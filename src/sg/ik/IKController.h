#pragma once

#include "sg/Controller.h"

#include <istream>
#include <vector>


namespace SG {

class IKGoal;
class IKJoint;
class NodeReader;

// Cyclic coordinate descent: each frame moves and turns a chain of joint
// nodes, one joint and one axis at a time, so that effector nodes come as
// close as the joints' limits allow to their target nodes.
class IKController : public Controller {
public:
    enum ProcessOrder { END_TO_ROOT = 0, ROOT_TO_END = 1 };
    // Sweeps per update at most, whatever NumIterations a script asks for.
    static constexpr int MAX_SWEEPS = 10000;

    IKController();
    // Deletes the joints and goals.
    ~IKController() override;

    // A copy finds its joint and goal nodes again by name, first under the
    // node it controls, at its first update.
    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    Controller* clone() const override;
    void update(float time) override;
    // Finds the joint and goal nodes under the root; missing ones are logged.
    void init(Group* root) override;

    void setNumIterations(int n) { numIterations = n; }
    void setProcessOrder(int order) { processOrder = order == END_TO_ROOT ? END_TO_ROOT : ROOT_TO_END; }
    // Grow the room for joints and goals; a smaller request changes nothing.
    void setNumJoints(int n);
    void setNumGoals(int n);
    // Append when there is room; otherwise the object is deleted. The
    // controller owns what it keeps. True when kept.
    bool addJoint(IKJoint* joint);
    bool addGoal(IKGoal* goal);

    int getNumIterations() const { return numIterations; }
    int getProcessOrder() const { return processOrder; }
    const std::vector<IKJoint*>& getJoints() const { return joints; }
    const std::vector<IKGoal*>& getGoals() const { return goals; }
    int getJointCapacity() const { return jointCapacity; }
    int getGoalCapacity() const { return goalCapacity; }

    // Reads an "IKController {" block; throws on a malformed one.
    static Controller* read(NodeReader& loader, std::istream& in);

private:
    // The world transforms of joints first to the end of the chain.
    void refreshFrom(int first);
    // Each name under near first, then under root.
    void link(Group* near, Group* root, bool report);
    void linkCopy();

    std::vector<IKJoint*> joints;
    std::vector<IKGoal*> goals;
    int jointCapacity = 0;
    int goalCapacity = 0;
    int numIterations = 128;
    int processOrder = ROOT_TO_END;
    bool copied = false;
};

} // namespace SG
