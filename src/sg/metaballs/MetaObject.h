#pragma once

#include "sg/Group.h"


namespace SG {

class MetaShape;
class NodeReader;

// One shape of the metaball field of the CubeGrid above it, following the
// node's world position. Neither the node nor its subtree is drawn.
class MetaObject : public Group {
public:
    enum Kind { NONE = 0, SPHERE = 1, TORUS = 2, CUBE = 3 };

    MetaObject();
    ~MetaObject() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    // The shape on this update's world transform.
    void settleSelf(float time) override { updateSelf(time); }
    KeptState keepState() override;
    void render() override {}
    void renderCulled(const Frustum&) override {}
    void draw() override {}

    void makeSphere(float radius);
    void makeTorus(float revolution, float disk);
    void makeCube(float exponent, float side);

    Kind getKind() const { return kind; }
    // Null for a node read without a "Type " line: it adds nothing.
    MetaShape* getShape() const { return shape; }

    // Reads a "MetaObject {" block; null at a line it does not know.
    static Group* read(NodeReader& loader, std::istream& in);

    Kind kind = NONE;
    MetaShape* shape = nullptr;

private:
    void setShape(Kind newKind, MetaShape* newShape);
};

} // namespace SG
