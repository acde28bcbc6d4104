#include "sg/copies/Reference.h"

#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "sg/NodeReader.h"

#include <memory>

namespace SG {

Reference::Reference() : Group(NODE_REFERENCE) {}

bool Reference::setTarget(Group* node)
{
    // Drawing follows targets from reference to reference; linked targets
    // never form a loop, so this walk ends.
    for (Group* step = node; step; ) {
        if (step == this)
            return false;
        Reference* next = step->getNodeType() == NODE_REFERENCE ? dynamic_cast<Reference*>(step) : nullptr;
        step = next ? next->targetNode : nullptr;
    }
    targetNode = node;
    return true;
}

void Reference::draw()
{
    if (targetNode)
        targetNode->draw();
}

bool Reference::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Reference {\n";
    // An unresolved name is written as it was read.
    const std::string& name = targetNode ? targetNode->getName() : refNodeName;
    if (!name.empty()) {
        writeIndent(out, indent + 1);
        out << "RefNode \"" << name << "\"\n";
    }
    return writeBodyAndClose(out, indent);
}

Group* Reference::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<Reference>();
    loader.readGroupBlock(node.get(), in, [&](const std::string& line) {
        if (!ScriptReader::contains(line, "RefNode "))
            return false;
        node->setRefName(ScriptReader::quoted(line));
        return true;
    });
    return node.release();
}

void Reference::linkNode(Group& node, Group& root)
{
    Reference* reference = dynamic_cast<Reference*>(&node);
    // No name names no node (an empty name would match any unnamed one).
    if (!reference || reference->refName().empty())
        return;
    Group* found = root.find(reference->refName());
    if (!found)
        return;
    if (!reference->setTarget(found)) {
        if (Logger::instance)
            Logger::instance->printf("Reference \"%s\" to \"%s\" refused: it would draw itself",
                reference->getName().c_str(), reference->refName().c_str());
        return;
    }
    // Culled like the geometry it draws.
    reference->boundingSphere = found->boundingSphere;
}

} // namespace SG
