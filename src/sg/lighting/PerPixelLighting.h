#pragma once

#include "render/Ref.h"
#include "sg/lighting/PerPixelRoot.h"

struct Frustum;
class Mesh;

namespace SG {

class NodeReader;
class PointLight;
class SpotLight;

// The root lit per pixel without fixed-function lighting: each point or
// spot light adds one textured pass per mesh it reaches (attenuation in
// units 0 and 1, the light colour in unit 1's environment colour, from the
// shaders "PerPixelPointLightShader" and "PerPixelSpotLightShader"); a base
// pass then multiplies the meshes' own colours onto the light; stencil
// shadow volumes follow when shadows are on.
class PerPixelLighting : public PerPixelRoot {
public:
    PerPixelLighting();
    // Gives the shaders back.
    ~PerPixelLighting() override;


    // One light's pass over every mesh node of the list that it reaches;
    // false when the light cannot add light (no shader, a radius of 0).
    bool drawLightPasses(Group& light, const List& nodes);
    void drawPointPass(::Mesh& mesh, const Vector3& position, const Matrix4& rotation, const PointLight& light);
    void drawSpotPass(::Mesh& mesh, const Matrix4& world, const SpotLight& light);
    // The meshes' own colours multiplied onto the light, then every other node.
    void drawBasePass(const List& nodes);

    const Ref& getPointShader() const { return pointShader; }
    const Ref& getSpotShader() const { return spotShader; }

    // Reads a "PerPixelLighting {" block with the whole tree below it.
    static Group* read(NodeReader& loader, std::istream& in);

protected:
    void renderLit(const Frustum* frustum) override;

private:
    // The depth and blend state of a light pass: the first lays depth, later ones add.
    void setPassBlending() const;

    bool firstPass = false;
    Ref pointShader;
    Ref spotShader;
    bool reportedNoPointShader = false;
    bool reportedNoSpotShader = false;
};

} // namespace SG
