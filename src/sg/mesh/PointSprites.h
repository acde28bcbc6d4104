#pragma once

#include <istream>
#include <ostream>
#include <string>

class Mesh;

namespace SG {

// The point sprites that the Mesh and EdgeMesh nodes draw at their mesh's
// vertices: point sizes, fade threshold, distance attenuation (the first
// three used) and colour, with the script keys that set them.
struct PointSprites {
    PointSprites(float a0, float a1, float a2, float a3) : attenuation{a0, a1, a2, a3} {}

    // With GL_ARB_point_parameters (or the EXT form), else nothing. With
    // reset, the point parameters go back to their defaults afterwards.
    void draw(const ::Mesh& mesh, bool reset) const;
    // "ParticleSize " (sorted into minimum and maximum, or in the order
    // given), "ParticleThreshold ", "ParticleAttenuation ", "ParticleColor ".
    bool readKey(const std::string& line, bool sortSizes);
    // The same keys, one line each one TAB deeper than indent.
    void write(std::ostream& out, int indent) const;

    float sizeMin = 0.0f;
    float sizeMax = 1.0f;
    float threshold = 1.0f;
    float attenuation[4];
    float color[4] = {1.0f, 1.0f, 1.0f, 0.75f};
};

} // namespace SG
