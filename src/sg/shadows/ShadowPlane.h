#pragma once

#include "math/Vector3.h"
#include "sg/Group.h"


namespace SG {

class NodeReader;

// Planar shadows of the children on a rectangle: the rectangle is stamped
// into the stencil buffer, the children are drawn flattened onto the plane
// from the light, blackening the stamped pixels, then drawn as they are.
// The light, the plane and the rectangle are world-space values.
class ShadowPlane : public Group {
public:
    ShadowPlane();

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    // The stamp is invisible; the shadow falls on what is drawn there.
    void render() override;
    // The rectangle is drawn as a grey floor; the frustum is not consulted.
    void renderCulled(const Frustum& frustum) override;
    // The stamp and the flattened children alone, as render draws them: a
    // lighting root draws the children itself, in its node lists.
    void drawShadow();

    // The plane a·x + b·y + c·z + d = 0; (a, b, c) is the rectangle's normal.
    void setPlane(float a, float b, float c, float d);
    // w = 0: a light at infinity along (x, y, z).
    void setLight(float x, float y, float z, float w);
    // The rectangle's centre; the node's bounds follow it.
    void setPosition(float x, float y, float z);
    // The rectangle's half-extent per axis.
    void setSize(float x, float y, float z);

    // Multiplies the current matrix by the projection onto the plane from the light.
    static void multShadowMatrix(const float light[4], const float plane[4]);
    void drawPlaneQuad() const;

    // Reads a "ShadowPlane {" block with its children.
    static Group* read(NodeReader& loader, std::istream& in);

    float light[4] = {0.0f, 10.0f, 0.0f, 1.0f};
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    Vector3 center;
    Vector3 size{10.0f, 0.0f, 10.0f};

private:
    // Stamps the rectangle (grey when visibleFloor) and draws the children
    // flattened onto it in black.
    void drawStampAndShadow(bool visibleFloor);
    // The children as they are.
    void renderChildren();
    void updateBounds();
};

} // namespace SG
