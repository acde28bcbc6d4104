#pragma once

#include "render/Ref.h"

#include <ostream>

class Image2D;
struct List;

namespace SG {

class Group;

// The shadow settings of a DefaultLighting root and the shadowed draw: the
// geometry rendered from the caster light into the depth image, the scene
// drawn as usual, then the geometry once more with the depth image projected
// from the light, multiplying the shadow colour onto the shadowed pixels.
class ShadowMap {
public:
    ShadowMap() = default;
    // Gives the image back to the image registry.
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    void setShadows(bool on) { shadows = on; }
    bool getShadows() const { return shadows; }
    void setColor(float r, float g, float b, float a);
    void getColor(float& r, float& g, float& b, float& a) const;
    void setCaster(Group* node) { caster = node; }
    Group* getCaster() const { return caster; }
    // A null handle is ignored; otherwise the map holds this image instead.
    void setImage(const Ref& image);
    const Ref& getImage() const { return image; }
    // The held image when it is a 2-D image with a size, else null.
    Image2D* depthImage() const;

    // The shadowed draw of a list of nodes (Group pointers); nothing without
    // a caster (logged) or a depth image.
    void render(const List& nodes);

    // As read back at the last depth pass (column-major).
    const float* getLightProjection() const { return lightProjection; }
    const float* getLightView() const { return lightView; }

    // The root block's shadow lines one TAB deeper than indent; always true.
    bool write(std::ostream& out, int indent) const;

private:
    void drawDepthPass(const List& nodes);
    void beginDepthPass(const Image2D& target);
    void endDepthPass(Image2D& target);
    static void drawOpaquePass(const List& nodes);
    static void drawRemainingPass(const List& nodes);
    void drawProjectionPass(const List& nodes);
    void beginProjection(Image2D& target);
    void endProjection(Image2D& target);
    // The opaque geometry without shaders: what casts and receives shadows.
    static void drawCasters(const List& nodes);

    bool shadows = false;
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Group* caster = nullptr;
    Ref image;
    int savedViewport[4] = {0, 0, 0, 0};
    float lightProjection[16] = {};
    float lightView[16] = {};
};

} // namespace SG
