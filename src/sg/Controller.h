#pragma once

#include "sg/NamedObject.h"

namespace SG {

class Group;
class Node;

// Something that moves a node after its subtree has updated; attached to the
// node whose block holds it and initialised once the whole tree exists.
class Controller : public NamedObject {
public:
    explicit Controller(int type) : type(type) {}
    ~Controller() override;

    // A new controller of the same kind and settings; null when it cannot copy.
    virtual Controller* clone() const = 0;
    virtual void update(float time) = 0;
    virtual void init(Group* root) = 0;

    void setNode(Node* controlled) { node = controlled; }
    Node* getNode() const { return node; }
    int getType() const { return type; }

protected:
    Node* node = nullptr;
    int type;
};

} // namespace SG
