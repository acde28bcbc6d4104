/*
 * Renders its subtree as a scene root, either directly in two passes (opaque nodes, then the rest)
 * or through a shadow map, and reads and writes its block with the shadow keys. Both render paths
 * collect the nodes, resolve the shadow caster by its stored name, then draw, so a name set
 * between frames takes effect at the next render. The setters create the shadow map on demand, and
 * this node owns it.
 */
#include "sg/lighting/DefaultLighting.h"

#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "render/ImageMgr.h"
#include "sg/NodeListPasses.h"
#include "sg/NodeReader.h"
#include "sg/shadows/ShadowMap.h"

#include <memory>
#include <stdexcept>

namespace SG {

DefaultLighting::DefaultLighting() : Group(NODE_DEFAULT_LIGHTING) {}

DefaultLighting::~DefaultLighting()
{
    // The map may still be null here when no shadow setter or shadow key ever ran.
    delete shadowMap;
}

void DefaultLighting::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    DefaultLighting* root = dynamic_cast<DefaultLighting*>(&other);
    if (!root)
        return;
    // Only shadows and colour are copied. A source without a map leaves the target's map as it is,
    // and the setters create one on the target when it had none.
    if (shadowMap) {
        float r, g, b, a;
        shadowMap->getColor(r, g, b, a);
        root->setShadows(shadowMap->getShadows());
        root->setShadowColor(r, g, b, a);
    }
    // Only the name is copied, so the target looks its caster up in its own tree at its next
    // render.
    root->casterName = casterName;
}

bool DefaultLighting::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "DefaultLighting {\n";
    // The shadow map's lines go inside the block, before the group body; a failed write stops
    // before the body and the closing brace.
    if (shadowMap && !shadowMap->write(out, indent))
        return false;
    return writeBodyAndClose(out, indent);
}

void DefaultLighting::resolveCaster(bool logged)
{
    // The lookup runs only while shadows are on and no caster is set. Once found, the caster is
    // kept until setShadowCaster clears it.
    if (!shadowMap || !shadowMap->getShadows() || shadowMap->getCaster())
        return;
    Group* caster = find(casterName);
    shadowMap->setCaster(caster);
    if (logged && Logger::instance)
        Logger::instance->printf(caster ? "found shadow caster \"%s\"" : "unable to find shadow caster \"%s\"",
                                 casterName.c_str());
    // Turning shadows off makes later renders return at the first check above, so a missing caster
    // is looked up, and logged, only once.
    if (!caster)
        shadowMap->setShadows(false);
}

bool DefaultLighting::drawsShadows()
{
    if (!shadowMap || !shadowMap->getShadows())
        return false;
    if (shadowMap->depthImage())
        return true;
    if (!reportedNoShadowImage && Logger::instance)
        Logger::instance->printf("no shadow image: drawing without shadows");
    // The flag is set even when there is no logger, so the message can appear at most once per
    // node.
    reportedNoShadowImage = true;
    return false;
}

void DefaultLighting::drawNodes(const List& nodes)
{
    if (drawsShadows()) {
        // With shadows, the shadow map draws the whole list itself. The shadow planes are drawn
        // after either path.
        shadowMap->render(nodes);
    } else {
        drawOpaqueNodes(nodes);
        drawRemainingNodes(nodes);
    }
    drawShadowPlanes(nodes);
}

void DefaultLighting::renderCulled(const Frustum& frustum)
{
    List nodes;
    collectVisible(frustum, nodes);
    // Only the culled path logs the caster lookup.
    resolveCaster(true);
    drawNodes(nodes);
    nodes.freeNodes();
}

void DefaultLighting::render()
{
    List nodes;
    collectAll(nodes);
    resolveCaster(false);
    drawNodes(nodes);
    nodes.freeNodes();
}

ShadowMap& DefaultLighting::shadows()
{
    if (!shadowMap)
        shadowMap = new ShadowMap;
    return *shadowMap;
}

void DefaultLighting::setShadows(bool on)
{
    shadows().setShadows(on);
}

void DefaultLighting::setShadowColor(float r, float g, float b, float a)
{
    shadows().setColor(r, g, b, a);
}

void DefaultLighting::setShadowImage(const Ref& image)
{
    shadows().setImage(image);
}

void DefaultLighting::setShadowCaster(const std::string& name)
{
    casterName = name;
    // Clearing the caster makes resolveCaster search again, since it returns early while a caster
    // is set.
    if (shadowMap)
        shadowMap->setCaster(nullptr);
}

Group* DefaultLighting::read(NodeReader& loader, std::istream& in)
{
    // Held in a unique_ptr so that the exception for a missing shadow image deletes the half-read
    // root.
    auto root = std::make_unique<DefaultLighting>();
    loader.readGroupBlock(root.get(), in, [&](const std::string& line) {
        if (ScriptReader::contains(line, "Shadows ")) {
            // Any line with "Shadows " creates the map. Shadows go on only when "yes" appears
            // anywhere on the line, so "Shadows no" or a misspelling turns them off.
            root->setShadows(ScriptReader::contains(line, "yes"));
        } else if (ScriptReader::contains(line, "ShadowColor ")) {
            // Starts from the current colour, or 0 0 0 1 when no map exists yet, before the line's
            // numbers are read over it.
            float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            if (root->shadowMap)
                root->shadowMap->getColor(color[0], color[1], color[2], color[3]);
            readKeyFloats(line, color, 4);
            root->setShadowColor(color[0], color[1], color[2], color[3]);
        } else if (ScriptReader::contains(line, "ShadowCaster ")) {
            root->setShadowCaster(ScriptReader::quoted(line));
        } else if (ScriptReader::contains(line, "ShadowImage ")) {
            std::string name = ScriptReader::quoted(line);
            // With no image manager, the lookup yields an empty Ref and the read throws.
            Ref image = ImageMgr::instance ? ImageMgr::instance->findImage(name) : Ref();
            if (!image)
                throw std::runtime_error("unable to find shadow image");
            root->setShadowImage(image);
        } else {
            // False for a line that none of these keys match.
            return false;
        }
        return true;
    });
    // Ownership passes to the caller.
    return root.release();
}

} // namespace SG
