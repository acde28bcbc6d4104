#pragma once

#include "render/Ref.h"

#include <ostream>

namespace SG {

class Group;

// The shadow settings of a DefaultLighting root: the switch, the colour, the
// resolved caster node and the depth image. A plain record owned by the root.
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

    // The root block's shadow lines one TAB deeper than indent; always true.
    bool write(std::ostream& out, int indent) const;

private:
    bool shadows = false;
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Group* caster = nullptr;
    Ref image;
};

} // namespace SG
