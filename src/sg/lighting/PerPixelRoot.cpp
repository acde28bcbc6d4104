/*
 * Gives the per-pixel lighting roots their shared behaviour. render and renderCulled both lead
 * into renderLit through renderUnderShadowProjection, which swaps in the camera's infinite
 * projection only while shadows are drawn. setShadows makes a ShadowVolume the first time shadows
 * go on and adds this root as its child; the destructor takes it apart again. The block reader
 * adds the two shadow keys to the group keys. The shader helpers look a handle up by name once and
 * give it back through the shader registry.
 */
#include "sg/lighting/PerPixelRoot.h"

#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "math/Camera.h"
#include "render/CameraMgr.h"
#include "render/ShaderMgr.h"
#include "sg/NodeReader.h"
#include "sg/lighting/LightList.h"
#include "sg/shadows/ShadowVolume.h"

#include <GL/gl.h>

namespace SG {

PerPixelRoot::PerPixelRoot(int nodeType, const char* head, unsigned litTypes)
    : Group(nodeType), head(head), litTypes(litTypes)
{
}

PerPixelRoot::~PerPixelRoot()
{
    // The root is taken out of the volume's children before the volume is deleted, so the volume
    // never goes away still holding this node.
    if (shadowVolume) {
        shadowVolume->removeChild(this);
        delete shadowVolume;
        shadowVolume = nullptr;
    }
    lights.freeNodes();
}

bool PerPixelRoot::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << head << '\n';
    return writeBodyAndClose(out, indent);
}

void PerPixelRoot::render()
{
    renderUnderShadowProjection(nullptr);
}

void PerPixelRoot::renderCulled(const Frustum& frustum)
{
    renderUnderShadowProjection(&frustum);
}

void PerPixelRoot::renderUnderShadowProjection(const Frustum* frustum)
{
    // The volumes are counted against the depth the passes lay down, so both
    // are drawn under the same projection: under the camera's own, a volume
    // comes out nearer than the faces it starts on, and a caster's lit faces
    // fall into its own shadow.
    ::Camera* camera = CameraMgr::instance ? CameraMgr::instance->current : nullptr;
    // Without a current camera there is no infinite projection to take, so the passes run under
    // the projection as it stands even with shadows on.
    bool infinite = drawsShadows() && camera;
    if (infinite) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        camera->applyInfiniteProjection();
    }
    renderLit(frustum);
    // The projection is popped and the matrix mode is left at GL_MODELVIEW for the drawing that
    // follows.
    if (infinite) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

void PerPixelRoot::collectLights(Group* node)
{
    collectLightNodes(node, litTypes, lights);
}

void PerPixelRoot::collectNodes(const Frustum* frustum, List& nodes)
{
    // A null frustum comes from render(), so every node is collected with no culling.
    if (frustum)
        collectVisible(*frustum, nodes);
    else
        collectAll(nodes);
}

void PerPixelRoot::setShadows(bool on)
{
    shadows = on;
    // Switching off keeps the volume and its colour, so switching back on reuses both.
    if (on && !shadowVolume) {
        shadowVolume = new ShadowVolume;
        shadowVolume->addChild(this);
    }
}

void PerPixelRoot::setShadowColor(float r, float g, float b, float a)
{
    // Before "Shadows yes" is read there is no volume, so the colour is dropped; a ShadowColor
    // line takes effect only after the Shadows line in a block.
    if (shadows && shadowVolume)
        shadowVolume->setColor(r, g, b, a);
}

void PerPixelRoot::readBlock(NodeReader& loader, std::istream& in, PerPixelRoot& root)
{
    loader.readGroupBlock(&root, in, [&](const std::string& line) {
        if (ScriptReader::contains(line, "Shadows ")) {
            root.setShadows(ScriptReader::contains(line, "yes"));
        } else if (ScriptReader::contains(line, "ShadowColor ")) {
            // The array is pre-filled, black at alpha 0.25 or the volume's current colour, so
            // values the line does not give keep those.
            float color[4] = {0.0f, 0.0f, 0.0f, 0.25f};
            if (root.shadowVolume)
                root.shadowVolume->getColor(color);
            readKeyFloats(line, color, 4);
            root.setShadowColor(color[0], color[1], color[2], color[3]);
        } else {
            return false;
        }
        return true;
    });
}

void PerPixelRoot::lookUpShader(Ref& handle, const char* name)
{
    // A handle already set is kept, so repeated calls look the name up only until a lookup
    // succeeds; without a registry the handle stays null.
    if (!handle && ShaderMgr::instance)
        handle = ShaderMgr::instance->findShader(name);
}

void PerPixelRoot::releaseShader(Ref& handle)
{
    if (handle && ShaderMgr::instance)
        ShaderMgr::instance->releaseShader(handle);
    // The handle is reset even without a registry, so it never keeps pointing at a shader after
    // this call.
    handle.reset();
}

void PerPixelRoot::logOnce(bool& logged, const std::string& text)
{
    if (logged)
        return;
    // The flag is set before the logger check, so with no logger the line is lost, not tried
    // again.
    logged = true;
    if (Logger::instance)
        Logger::instance->line(text);
}

} // namespace SG
