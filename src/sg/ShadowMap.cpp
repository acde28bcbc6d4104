/*
 * Holds and writes a lighting root's shadow settings. The image handle goes back to the image
 * registry when another image replaces it or the map is destroyed, but only while a registry
 * instance exists.
 */
#include "sg/ShadowMap.h"

#include "core/WriteIndent.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "sg/Group.h"

namespace SG {

ShadowMap::~ShadowMap()
{
    if (image && ImageMgr::instance)
        ImageMgr::instance->releaseImage(image);
    image.reset();
}

void ShadowMap::setColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void ShadowMap::getColor(float& r, float& g, float& b, float& a) const
{
    r = color[0];
    g = color[1];
    b = color[2];
    a = color[3];
}

void ShadowMap::setImage(const Ref& next)
{
    // A null handle, or the image already held, changes nothing, so the held image is released
    // only when a different one takes its place.
    if (!next || next == image)
        return;
    if (image && ImageMgr::instance)
        ImageMgr::instance->releaseImage(image);
    image = next;
}

bool ShadowMap::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent + 1);
    out << "Shadows " << (shadows ? "yes" : "no") << '\n';
    writeIndent(out, indent + 1);
    out << "ShadowColor " << color[0] << ' ' << color[1] << ' ' << color[2] << ' ' << color[3] << '\n';
    if (caster) {
        writeIndent(out, indent + 1);
        out << "ShadowCaster \"" << caster->getName() << "\"\n";
    }
    // The image line is written only when the handle holds an Image.
    if (Image* held = image.as<Image>()) {
        writeIndent(out, indent + 1);
        out << "ShadowImage \"" << held->getAlias() << "\"\n";
    }
    return true;
}

} // namespace SG
