/*
 * Switches the surface that later effects of the frame draw into: a render target found by name,
 * or the window when the name is "Screen". The static currentTarget is shared by every instance,
 * so render ends whichever target an earlier switch began before starting the next one. The target
 * is looked up in init and again in update while missing. render also sets the GL viewport and the
 * camera viewport and, if the clear mask is set, clears the new surface with the stored values.
 * The loader maps text keys to these fields.
 */
#include "effects/ChangeDrawBuffer.h"

#include "core/LineScan.h"
#include "core/WriteIndent.h"
#include "effects/EffectMgr.h"
#include "effects/EffectType.h"
#include "render/CameraMgr.h"
#include "render/PBufferImage.h"
#include "render/WholeBufferClear.h"

#include <GL/gl.h>
#include <stdexcept>

// Null means the window; set and cleared only by render.
PBufferImage* ChangeDrawBuffer::currentTarget = nullptr;

namespace {
const char* const SCREEN = "Screen";

struct MaskWord {
    GLbitfield bit;
    const char* word;
};

// The words of "Clear " lines, read and written.
const MaskWord maskWords[] = {
    {GL_COLOR_BUFFER_BIT, "COLOR_BUFFER"},
    {GL_DEPTH_BUFFER_BIT, "DEPTH_BUFFER"},
    {GL_STENCIL_BUFFER_BIT, "STENCIL_BUFFER"},
    {GL_ACCUM_BUFFER_BIT, "ACCUM_BUFFER"},
};

void writeFour(std::ostream& out, const float* v)
{
    out << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << "\n";
}
}

ChangeDrawBuffer::ChangeDrawBuffer() : Effect(EFFECT_CHANGE_DRAW_BUFFER)
{
    name = "ChangeDrawBuffer";
}

void ChangeDrawBuffer::setTargetName(const std::string& text)
{
    targetName = text;
    target = nullptr;
}

void ChangeDrawBuffer::findTarget()
{
    if (EffectMgr::instance)
        target = EffectMgr::instance->findRenderTarget(targetName);
}

bool ChangeDrawBuffer::init()
{
    Effect::init();
    // The window needs no lookup; any other name fails init when no target of that name exists
    // yet.
    if (targetName == SCREEN)
        return true;
    findTarget();
    return target != nullptr;
}

bool ChangeDrawBuffer::release()
{
    Effect::release();
    target = nullptr;
    return true;
}

void ChangeDrawBuffer::update(float)
{
    // A target created after init is picked up here.
    if (!target && targetName != SCREEN)
        findTarget();
}

// Example: a 512×512 target in a 640×480 window with cameraAspect gives 480 / 640 × 512 = 384.
int ChangeDrawBuffer::cameraHeight(bool aspect, int tw, int th, int sw, int sh)
{
    // In floating point: the window's aspect in integers would be 0. A window
    // without width (minimised) keeps the target's own height.
    if (!aspect || sw <= 0)
        return th;
    return int(float(sh) / float(sw) * float(tw));
}

void ChangeDrawBuffer::render()
{
    int sw = 640, sh = 480;
    if (EffectMgr::instance)
        EffectMgr::instance->getScreenSize(sw, sh);
    // Back to the window: a target still drawn into is ended, which restores the window-sized
    // viewport; otherwise the viewport is set directly.
    if (!target) {
        if (currentTarget) {
            currentTarget->endRender(sw, sh);
            currentTarget = nullptr;
        } else {
            glViewport(0, 0, sw, sh);
        }
        if (CameraMgr::instance)
            CameraMgr::instance->setViewport(sw, sh);
    } else {
        int tw = target->getWidth();
        int th = target->getHeight();
        int ch = cameraHeight(cameraAspect, tw, th, sw, sh);
        // The previous target is ended before the new one begins, even when both are the same
        // target.
        if (currentTarget) {
            currentTarget->endRender(tw, th);
            currentTarget = nullptr;
        }
        target->beginRender(tw, th);
        glViewport(0, 0, tw, th);
        // The camera may see a shorter viewport than the GL viewport when cameraAspect keeps the
        // window's shape.
        if (CameraMgr::instance)
            CameraMgr::instance->setViewport(tw, ch);
        currentTarget = target;
    }
    // Only the clear values whose bits are in the mask are set, then all masked buffers are
    // cleared in one call.
    if (clearMask) {
        if (clearMask & GL_COLOR_BUFFER_BIT)
            glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
        if (clearMask & GL_DEPTH_BUFFER_BIT)
            glClearDepth(clearDepth);
        if (clearMask & GL_STENCIL_BUFFER_BIT)
            glClearStencil(clearStencil);
        if (clearMask & GL_ACCUM_BUFFER_BIT)
            glClearAccum(clearAccum[0], clearAccum[1], clearAccum[2], clearAccum[3]);
        clearWholeBuffer(clearMask);
    }
}

bool ChangeDrawBuffer::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "ChangeDrawBuffer {\n";
    if (!Effect::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    out << "RenderTarget\t\"" << targetName << "\"\n";
    writeIndent(out, indent + 1);
    out << "CameraAspect\t" << (cameraAspect ? "yes" : "no") << "\n";
    writeIndent(out, indent + 1);
    out << "Color\t";
    writeFour(out, clearColor);
    writeIndent(out, indent + 1);
    out << "Accum\t";
    writeFour(out, clearAccum);
    writeIndent(out, indent + 1);
    out << "Depth\t" << clearDepth << "\n";
    writeIndent(out, indent + 1);
    out << "Stencil\t" << clearStencil << "\n";
    // With an empty mask the Clear line is left out, so reading it back leaves the mask at 0.
    if (clearMask) {
        writeIndent(out, indent + 1);
        out << "Clear\t";
        for (const MaskWord& m : maskWords)
            if (clearMask & m.bit)
                out << m.word << ' ';
        out << "\n";
    }
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

namespace {
// Values missing from the line leave the fields unchanged.
void readFour(const std::string& line, float* v)
{
    float r[4];
    // n is the number of values scanned; a negative result leaves the loop empty and the fields as
    // they were.
    int n = scanLine(line, "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
    for (int i = 0; i < n; ++i)
        v[i] = r[i];
}
}

Effect* ChangeDrawBufferLoader::create()
{
    return new ChangeDrawBuffer;
}

bool ChangeDrawBufferLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    ChangeDrawBuffer* change = static_cast<ChangeDrawBuffer*>(effect);
    // Keys are tested in this order and the first match wins; any other line throws.
    if (contains(line, "RenderTarget ")) {
        change->setTargetName(quoted(line));
    } else if (contains(line, "CameraAspect ")) {
        change->cameraAspect = contains(line, "yes");
    } else if (contains(line, "Color ")) {
        readFour(line, change->clearColor);
    } else if (contains(line, "Accum ")) {
        readFour(line, change->clearAccum);
    } else if (contains(line, "Depth ")) {
        float value;
        if (scanLine(line, "%*s %f", &value) == 1)
            change->clearDepth = value;
    } else if (contains(line, "Stencil ")) {
        int value;
        if (scanLine(line, "%*s %d", &value) == 1)
            change->clearStencil = value;
    } else if (contains(line, "Clear ")) {
        // The mask is rebuilt from the words on the line, so a later Clear line replaces an
        // earlier one instead of adding to it.
        change->clearMask = 0;
        for (const MaskWord& m : maskWords)
            if (contains(line, m.word))
                change->clearMask |= m.bit;
    } else {
        throw std::runtime_error("ChangeDrawBufferLoader unknown token:" + line);
    }
    return true;
}
