/*
 * Sets up and draws the point sprites of a mesh, and reads and writes their script keys. draw uses
 * the ARB point-parameter entry points when the flag and both functions are present, else the EXT
 * ones, and sends the sizes, fade threshold and attenuation through whichever family it chose. It
 * then draws every vertex as one additively blended point batch with depth writes off. readKey and
 * write use the same four keywords, so a written block reads back into the same values.
 */
#include "sg/mesh/PointSprites.h"

#include "app/Extensions.h"
#include "core/KeyNumbers.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "mesh/Mesh.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <algorithm>

namespace SG {

void PointSprites::draw(const ::Mesh& mesh, bool reset) const
{
    // ARB wins when both families are available; EXT is only considered without ARB, and with
    // neither nothing is drawn or changed.
    bool arb = GL_ARB_point_parameters_Flag && glPointParameterfARB && glPointParameterfvARB;
    bool ext = !arb && GL_EXT_point_parameters_Flag && glPointParameterfEXT && glPointParameterfvEXT;
    if (!arb && !ext)
        return;
    // Both lambdas route to the family chosen above, so the calls below need not repeat the test.
    auto parameter = [&](GLenum name, float value) {
        if (arb)
            glPointParameterfARB(name, value);
        else
            glPointParameterfEXT(name, value);
    };
    auto parameters = [&](GLenum name, const float* values) {
        if (arb)
            glPointParameterfvARB(name, values);
        else
            glPointParameterfvEXT(name, values);
    };
    parameter(GL_POINT_SIZE_MIN_ARB, sizeMin);
    parameter(GL_POINT_SIZE_MAX_ARB, sizeMax);
    parameter(GL_POINT_FADE_THRESHOLD_SIZE_ARB, threshold);
    parameters(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    // Source-alpha additive blending with depth writes off lets overlapping sprites brighten each
    // other without hiding later ones; both states are put back after glEnd.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glBegin(GL_POINTS);
    glColor4fv(color);
    for (int i = 0; i < mesh.vertexCount(); ++i)
        glVertex3fv(mesh.vertices[i].position);
    glEnd();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Without reset the sprite parameters stay in force for whatever the caller draws next.
    if (!reset)
        return;
    // An attenuation of (1, 0, 0) makes the point size independent of distance.
    const float plain[3] = {1.0f, 0.0f, 0.0f};
    parameter(GL_POINT_SIZE_MIN_ARB, 1.0f);
    parameter(GL_POINT_SIZE_MAX_ARB, 1.0f);
    parameter(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1.0f);
    parameters(GL_POINT_DISTANCE_ATTENUATION_ARB, plain);
    glPointSize(1.0f);
}

bool PointSprites::readKey(const std::string& line, bool sortSizes)
{
    if (ScriptReader::contains(line, "ParticleSize ")) {
        // Seeded with the current pair; with sortSizes, "ParticleSize 4 2" gives minimum 2 and
        // maximum 4, without it minimum 4 and maximum 2.
        float size[2] = {sizeMin, sizeMax};
        readKeyFloats(line, size, 2);
        sizeMin = sortSizes ? std::min(size[0], size[1]) : size[0];
        sizeMax = sortSizes ? std::max(size[0], size[1]) : size[1];
    } else if (ScriptReader::contains(line, "ParticleThreshold ")) {
        readKeyFloats(line, &threshold, 1);
    } else if (ScriptReader::contains(line, "ParticleAttenuation ")) {
        readKeyFloats(line, attenuation, 4);
    } else if (ScriptReader::contains(line, "ParticleColor ")) {
        readKeyFloats(line, color, 4);
    } else {
        // False tells the caller the line is none of these keys, so it can try its own.
        return false;
    }
    return true;
}

void PointSprites::write(std::ostream& out, int indent) const
{
    // Writes the keyword, which already ends in a blank, then four blank-separated values.
    auto four = [&](const char* keyword, const float v[4]) {
        writeIndent(out, indent + 1);
        out << keyword << v[0] << ' ' << v[1] << ' ' << v[2] << ' ' << v[3] << '\n';
    };
    writeIndent(out, indent + 1);
    out << "ParticleSize " << sizeMin << ' ' << sizeMax << '\n';
    writeIndent(out, indent + 1);
    out << "ParticleThreshold " << threshold << '\n';
    four("ParticleAttenuation ", attenuation);
    four("ParticleColor ", color);
}

} // namespace SG
