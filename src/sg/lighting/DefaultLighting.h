#pragma once

#include "render/Ref.h"
#include "sg/Group.h"

#include <string>


namespace SG {

class NodeReader;
class ShadowMap;

// The root lit by the fixed-function lights of the tree: the visible nodes
// drawn in two passes (meshes and octrees first, then the rest), or, with
// shadows on, through the shadow map cast by the named light.
class DefaultLighting : public Group {
public:
    DefaultLighting();
    // Deletes the shadow map, then the tree.
    ~DefaultLighting() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void render() override;
    void renderCulled(const Frustum& frustum) override;

    // Each makes the shadow map when there is none yet.
    void setShadows(bool on);
    void setShadowColor(float r, float g, float b, float a);
    void setShadowImage(const Ref& image);
    // The caster is looked up again at the next render.
    void setShadowCaster(const std::string& name);
    ShadowMap* getShadowMap() const { return shadowMap; }
    const std::string& getCasterName() const { return casterName; }

    // Reads a "DefaultLighting {" block with the whole tree below it.
    static Group* read(NodeReader& loader, std::istream& in);

private:
    ShadowMap& shadows();
    // Looks the caster up when shadows are on and none is set; shadows go
    // off when the name finds no node.
    void resolveCaster(bool logged);
    // Shadows on with a depth image to draw them into (logged once without).
    bool drawsShadows();
    void drawNodes(const List& nodes);

    ShadowMap* shadowMap = nullptr;
    std::string casterName;
    bool reportedNoShadowImage = false;
};

} // namespace SG
