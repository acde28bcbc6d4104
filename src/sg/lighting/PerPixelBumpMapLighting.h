#pragma once

#include "math/BoundingSphere.h"
#include "math/Vector3.h"
#include "render/Ref.h"
#include "sg/lighting/PerPixelRoot.h"

struct Frustum;

namespace SG {

class NodeReader;
class PointLight;

// The root lit per pixel through bump maps: each point light draws the
// meshes it reaches once more through the vertex and fragment programs of
// the shader "PerPixelBumpMapShader", with the light and eye positions and
// the light's colour and radius as program parameters; the first light to
// reach a mesh lays its depth, later ones add. Shadow volumes follow when
// shadows are on. Without the shader the tree draws as a plain group.
class PerPixelBumpMapLighting : public PerPixelRoot {
public:
    PerPixelBumpMapLighting();
    // Gives the shader back.
    ~PerPixelBumpMapLighting() override;


    // The mesh and octree nodes of the list that the light reaches, lit by it.
    void drawLitNodes(PointLight& light, const List& nodes);
    // Every other node of the list.
    void drawUnlitNodes(const List& nodes);

    const Ref& getBumpShader() const { return bumpShader; }
    const Vector3& getEyePosition() const { return eyePosition; }

    // Reads a "PerPixelBumpMapLighting {" block with the whole tree below it.
    static Group* read(NodeReader& loader, std::istream& in);

protected:
    void renderLit(const Frustum* frustum) override;

private:
    // The fragment program's light parameters; false for a light of no reach.
    bool setLightParameters(const PointLight& light);

    Ref bumpShader;
    Vector3 eyePosition;
    Vector3 lightPosition;
    BoundingSphere lightSphere;
    bool reportedNoShader = false;
};

} // namespace SG
