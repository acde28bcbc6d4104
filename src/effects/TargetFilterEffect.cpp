/*
 * Base for effects that filter one render target into another, both named in the script and looked
 * up among EffectMgr's render targets. setSrc and setDst keep the name and hold a Ref to the
 * target when it is found. init looks both names up again and succeeds only when both targets are
 * held, and getSrc and getDst give them back. readViewport reports the current GL viewport size,
 * and drawQuad draws a textured quad centred on the origin, optionally flipped vertically. The
 * keyword given at construction names the block that write emits.
 */
#include "effects/TargetFilterEffect.h"

#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectMgr.h"
#include "render/PBufferImage.h"

#include <GL/gl.h>

#include <stdexcept>

namespace {
PBufferImage* holdTarget(const std::string& name, Ref& handle)
{
    PBufferImage* found = EffectMgr::instance ? EffectMgr::instance->findRenderTarget(name) : nullptr;
    // A name that is not found leaves the handle holding whatever it held before.
    if (found)
        handle = Ref(found);
    return found;
}
}

TargetFilterEffect::TargetFilterEffect(int typeId, const char* keyword) : Effect(typeId), keyword(keyword) {}

TargetFilterEffect::~TargetFilterEffect()
{
    src.reset();
    dst.reset();
}

PBufferImage* TargetFilterEffect::setSrc(const std::string& targetName)
{
    srcName = targetName;
    return holdTarget(srcName, src);
}

PBufferImage* TargetFilterEffect::setDst(const std::string& targetName)
{
    dstName = targetName;
    return holdTarget(dstName, dst);
}

PBufferImage* TargetFilterEffect::getSrc() const
{
    return static_cast<PBufferImage*>(src.get());
}

PBufferImage* TargetFilterEffect::getDst() const
{
    return static_cast<PBufferImage*>(dst.get());
}

bool TargetFilterEffect::init()
{
    Effect::init();
    holdTarget(srcName, src);
    holdTarget(dstName, dst);
    // init fails when either target is missing, for example a Dst name no render target is
    // registered under.
    return src && dst;
}

bool TargetFilterEffect::readViewport(int& width, int& height)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
    // A zero-size viewport returns false, though width and height are still set.
    return width > 0 && height > 0;
}

void TargetFilterEffect::drawQuad(bool flipped, float halfWidth, float halfHeight)
{
    // Unflipped, the top edge samples t 1 and the bottom samples t 0; flipped swaps them.
    const float top = flipped ? 0.0f : 1.0f;
    const float bottom = 1.0f - top;
    glBegin(GL_QUADS);
    glTexCoord2f(0, top);
    glVertex2f(-halfWidth, halfHeight);
    glTexCoord2f(0, bottom);
    glVertex2f(-halfWidth, -halfHeight);
    glTexCoord2f(1, bottom);
    glVertex2f(halfWidth, -halfHeight);
    glTexCoord2f(1, top);
    glVertex2f(halfWidth, halfHeight);
    glEnd();
}

bool TargetFilterEffect::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, keyword, *this))
        return false;
    writeIndent(out, indent + 1);
    out << "Src\t\"" << srcName << "\"\n";
    writeIndent(out, indent + 1);
    out << "Dst\t\"" << dstName << "\"\n";
    // Color is always written with all four values.
    writeFloats(out, indent, "Color", color, 4);
    return writeBlockEnd(out, indent);
}

bool TargetFilterEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    TargetFilterEffect* filter = static_cast<TargetFilterEffect*>(effect);
    if (contains(line, "Src ")) {
        // The target may not exist yet while the script is read; init looks the name up again.
        filter->setSrc(quoted(line));
    } else if (contains(line, "Dst ")) {
        filter->setDst(quoted(line));
    } else if (contains(line, "Color ")) {
        // Every value the line lacks is 1.
        float values[4] = {1, 1, 1, 1};
        scanFloats(line, values, 4);
        for (int i = 0; i < 4; ++i)
            filter->color[i] = values[i];
    } else {
        // Any other line stops the loading with an exception naming the line.
        throw std::runtime_error(unknownPrefix + line);
    }
    return true;
}
