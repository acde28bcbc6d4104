/*
 * Metaball node. Each update takes the threshold from its envelope when one is set and adds the
 * shape of every MetaObject below to the shapes list. It then has the grid sample those shapes.
 * draw polygonizes the grid at that threshold between the shader's apply and restore. The grid,
 * the shapes list and the threshold are shared between these steps, so updateSelf must run before
 * draw for the surface to match the frame. Reading, writing and copying carry the grid size,
 * shader and threshold, but not the collected shapes.
 */
#include "sg/metaballs/CubeGrid.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "mesh/Triangle.h"
#include "render/Shader.h"
#include "sg/NodeFields.h"
#include "sg/NodeReader.h"
#include "sg/NodeShader.h"
#include "sg/metaballs/MetaObject.h"
#include "sg/metaballs/MetaballGrid.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace SG {

CubeGrid::CubeGrid() : Group(NODE_CUBE_GRID) {}

CubeGrid::~CubeGrid()
{
    // Gives back the held shader reference. freeNodes releases the list entries, not the shapes,
    // which their MetaObject nodes own.
    releaseShaderHandle(shader);
    delete thresholdEnvelope;
    delete grid;
    shapes.freeNodes();
}

void CubeGrid::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    CubeGrid* copy = dynamic_cast<CubeGrid*>(&other);
    if (!copy)
        return;
    copy->setShader(shader);
    copy->threshold = threshold;
    // The copy gets its own envelope clone, since setThresholdEnvelope takes ownership of what it
    // is given.
    copy->setThresholdEnvelope(cloneEnvelope(thresholdEnvelope));
    // Builds a fresh grid of the same cell count rather than copying sampled values; a source
    // without a grid leaves the copy without one.
    if (grid)
        copy->setGridSize(grid->getCellsPerAxis());
}

bool CubeGrid::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "CubeGrid {\n";
    // A grid node without a grid or a shader leaves its line out.
    if (grid) {
        writeIndent(out, indent + 1);
        out << "GridSize\t" << grid->getCellsPerAxis() << '\n';
    }
    if (Shader* s = shader.as<Shader>()) {
        writeIndent(out, indent + 1);
        out << "Shader\t\"" << s->getName() << "\"\n";
    }
    writeIndent(out, indent + 1);
    out << "Threshold\t" << threshold << '\n';
    // The plain value is always written before the envelope; a failing envelope write stops here
    // with false.
    if (thresholdEnvelope && !writeEnvelopeBlock(out, "Threshold", *thresholdEnvelope, indent + 1, indent + 2))
        return false;
    return writeBodyAndClose(out, indent);
}

void CubeGrid::updateSelf(float time)
{
    // The envelope overrides any threshold that was read or set directly.
    if (thresholdEnvelope)
        threshold = thresholdEnvelope->evaluate(time);
    // Only appends: shapes already listed stay, so the list never shrinks here.
    collectMetaObjects();
    if (grid)
        grid->evaluate(shapes);
}

void CubeGrid::draw()
{
    Shader* s = shader.as<Shader>();
    if (s)
        s->apply();
    if (grid)
        grid->polygonize(threshold);
    if (s)
        s->restore();
}

bool CubeGrid::setGridSize(int n)
{
    auto built = std::make_unique<MetaballGrid>();
    // The new grid is built before the old one is touched, so a failing size leaves the current
    // grid in place.
    if (!built->build(n))
        return false;
    delete grid;
    grid = built.release();
    // The grid spans the same cube whatever its cell count.
    setBoundingSphere(Vector3(), MetaballGrid::EXTENT * std::sqrt(3.0f));
    return true;
}

void CubeGrid::setShader(const Ref& handle)
{
    replaceShaderHandle(shader, handle);
}

void CubeGrid::setThresholdEnvelope(Envelope* envelope)
{
    replaceEnvelope(thresholdEnvelope, envelope);
}

void CubeGrid::collectMetaObjects()
{
    // The static_cast assumes every child is a Group.
    for (ListNode* node = children.first; node; node = node->next)
        collectFrom(static_cast<Group*>(node->value));
}

void CubeGrid::collectFrom(Group* node)
{
    if (node->getNodeType() == NODE_META_OBJECT) {
        MetaObject* object = dynamic_cast<MetaObject*>(node);
        MetaShape* shape = object ? object->getShape() : nullptr;
        bool listed = false;
        // A linear pointer scan skips a shape already listed, so repeated updates add each shape
        // only once.
        for (ListNode* entry = shapes.first; entry && !listed; entry = entry->next)
            listed = entry->value == shape;
        if (shape && !listed)
            shapes.pushBack(shape);
    }
    // Recurses into all children, MetaObject or not, so shapes nested at any depth are found.
    for (ListNode* child = node->children.first; child; child = child->next)
        collectFrom(static_cast<Group*>(child->value));
}

Group* CubeGrid::read(NodeReader& loader, std::istream& in)
{
    // Held in a unique_ptr so that a throw while reading frees the node.
    auto node = std::make_unique<CubeGrid>();
    loader.readNodeBlock(node.get(), in, [&](const std::string& line) {
        if (ScriptReader::contains(line, "GridSize ")) {
            int n = 0;
            // A rejected size keeps the previous grid and only logs; an unreadable number is
            // skipped without a message.
            if (readKeyInt(line, n) && !node->setGridSize(n) && Logger::instance)
                Logger::instance->printf("CubeGrid: grid size %d is outside 1..%d; the line is ignored", n,
                                         MetaballGrid::MAX_CELLS_PER_AXIS);
        } else if (ScriptReader::contains(line, "Shader ")) {
            node->setShader(requireShader(ScriptReader::quoted(line), "unable to load shader: "));
        } else if (ScriptReader::contains(line, "Threshold {")) {
            Envelope* envelope = readEnvelopeKeyBlock(in);
            if (!envelope)
                throw std::runtime_error("unable to load threashold envelope");
            node->setThresholdEnvelope(envelope);
        } else if (ScriptReader::contains(line, "Threshold ")) {
            readKeyFloats(line, &node->threshold, 1);
        } else {
            // False marks the line as not one of this node's own keys.
            return false;
        }
        return true;
    });
    loader.progressTick();
    return node.release();
}

} // namespace SG
