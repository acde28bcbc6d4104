#pragma once

#include "core/List.h"
#include "sg/Group.h"

class EdgeMesh;
struct Frustum;

namespace SG {

// Stencil shadows for the per-pixel lighting roots: for every light and
// every mesh node with edges, the light's shadow volume is counted into the
// stencil buffer (depth-fail, far plane at infinity) and the shadow colour
// is blended over the pixels whose count is not zero. The root that makes
// it is its only child; it is not itself in the root's tree.
class ShadowVolume : public Group {
public:
    ShadowVolume();
    // Frees the light list; the root has detached itself before.
    ~ShadowVolume() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    // The child tree with its shadows, as a tree of its own.
    void render() override;
    void renderCulled(const Frustum& frustum) override;

    void setColor(float r, float g, float b, float a);
    void getColor(float rgba[4]) const;
    const float* getColor() const { return color; }
    float getExtrusion() const { return extrusion; }
    const List& getLights() const { return lights; }

    // The point, directional and spot lights of the subtree, once.
    void collectLights(Group* node);
    // The volumes of every light over a node list (Group pointers).
    void drawShadows(const List& nodes);
    // The same, skipping the lights outside the frustum.
    void drawShadowsCulled(const List& nodes, const Frustum& frustum);
    // The stencil count and shadow fill of one light.
    void drawVolumes(Group& light, const List& nodes);
    // The volume faces themselves blended in the shadow colour where the
    // count is not zero; the count is zeroed there.
    void fillShadow(EdgeMesh& mesh);
    // On (the default), a volume whose light is a point or directional one
    // and whose space the camera's near plane is clear of is drawn with
    // only the sides that do not cancel (EdgeMesh::setSilhouetteSides): the
    // same pixels and counts. Off, every side is drawn.
    void setSilhouetteSides(bool on) { silhouetteSides = on; }
    // On (the default), the fill of such a volume draws only the faces that
    // face the camera: with the camera outside a volume, a pixel whose count
    // is not zero lies inside it, so the ray to it enters through a facing
    // face in front of it. The same pixels and counts, but for a rare pixel
    // of the caster's own surface where the sides start and a rounding lets
    // only a back face reach it (it keeps its count). Off, every face.
    void setFrontFacesFill(bool on) { frontFacesFill = on; }

private:
    void renderTree(const Frustum* frustum);
    void drawEachLight(const List& nodes, const Frustum* frustum);
    // Builds the volume of one light in the node's frame; false when the
    // light kind casts none.
    bool buildVolume(Group& light, const Group& node, EdgeMesh& mesh);
    // fillShadow, drawing every face or only those facing the camera.
    void fill(EdgeMesh& mesh, bool facingOnly);

    List lights;
    float extrusion = 2048.0f;
    float color[4] = {0.0f, 0.0f, 0.0f, 0.25f};
    bool silhouetteSides = true;
    bool frontFacesFill = true;
};

} // namespace SG
