#pragma once

#include "core/List.h"
#include "render/Ref.h"
#include "sg/Group.h"

#include <istream>
#include <string>

struct Frustum;

namespace SG {

class NodeReader;
class ShadowVolume;

// What the two per-pixel lighting roots share: the shadow switch with the
// stencil shadow volume it makes, the light list collected once, the block
// keys and the writer, and the shaders they look up by name.
class PerPixelRoot : public Group {
public:
    // Detaches and deletes the shadow volume, frees the light list.
    ~PerPixelRoot() override;

    // The block head, the group body and "}"; shadows are not written.
    bool write(std::ostream& out, int indent) const override;
    // The tree in the passes of the lighting model: all of it, or what the frustum holds.
    void render() override;
    void renderCulled(const Frustum& frustum) override;

    // The enabled lights of the kinds this root lights with, appended in pre-order.
    void collectLights(Group* node);

    // On: makes the volume when there is none and becomes its only child.
    // Off keeps the volume.
    void setShadows(bool on);
    // Only with shadows on and a volume; otherwise dropped.
    void setShadowColor(float r, float g, float b, float a);
    bool getShadows() const { return shadows; }
    ShadowVolume* getShadowVolume() const { return shadowVolume; }
    const List& getLights() const { return lights; }

protected:
    // litTypes: the node-type bits of the lights that light the tree.
    PerPixelRoot(int nodeType, const char* head, unsigned litTypes);

    // render and renderCulled: the frustum, or null for the whole tree.
    virtual void renderLit(const Frustum* frustum) = 0;
    // The visible nodes, or every node without a frustum.
    void collectNodes(const Frustum* frustum, List& nodes);

    // The common keys, then "Shadows " and "ShadowColor "; the line holding
    // "}" ends the block.
    static void readBlock(NodeReader& loader, std::istream& in, PerPixelRoot& root);
    // The shader of this name while the handle is null.
    static void lookUpShader(Ref& handle, const char* name);
    static void releaseShader(Ref& handle);
    // Logs the line once per flag.
    static void logOnce(bool& logged, const std::string& text);
    // Shadows on and a volume made.
    bool drawsShadows() const { return shadows && shadowVolume; }

    bool shadows = false;
    ShadowVolume* shadowVolume = nullptr;
    // Light nodes, not owned.
    List lights;

private:
    // renderLit, under the shadow volumes' projection while shadows are drawn.
    void renderUnderShadowProjection(const Frustum* frustum);

    const char* head;
    unsigned litTypes;
};

} // namespace SG
