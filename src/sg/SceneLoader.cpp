/*
 * Reads a scene script into a tree of Groups from a gzip or bzip2 file (chosen by the file
 * ending), an archive entry or a plain file. parse looks for the first root block and hands it to
 * that kind's reader; readers call back into readNodeToken for each line, which takes the keys
 * every node shares and sends child blocks to their kinds' readers, counting the nesting depth.
 * Controllers read on the way wait in pending until the whole tree exists. Then the link passes
 * run, but only if a kind with a link pass was read, and the controllers are attached and
 * initialised. The loader owns root and pending until parse hands the tree back, so the destructor
 * frees whatever a throw leaves behind.
 */
#include "sg/SceneLoader.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "anim/KeyframerLW.h"
#include "anim/TrackKeyframer.h"
#include "core/Bzip2InputStream.h"
#include "core/FileBytes.h"
#include "core/GzipInputStream.h"
#include "core/KeyNumbers.h"
#include "core/LineChars.h"
#include "core/Logger.h"
#include "core/MemoryBuffer.h"
#include "platform/FileOpen.h"
#include "sg/Controller.h"
#include "sg/Group.h"
#include "sg/NodeKinds.h"

#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

// Nothing is logged when no logger exists.
void log(const char* format, const std::string& text)
{
    if (Logger::instance)
        Logger::instance->printf(format, text.c_str());
}

} // namespace

SceneLoader::SceneLoader() = default;

SceneLoader::~SceneLoader()
{
    // Reached with a non-null root or with pending controllers only when a parse threw; a finished
    // parse leaves both empty.
    delete root;
    for (auto& entry : pending)
        delete entry.second;
}

SG::Group* SceneLoader::load(const std::string& name)
{
    // The ending is the text after the last dot, or the whole name when there is no dot:
    // "a.gscene" gives "gscene", while "dir.v2/scene" gives "v2/scene" and goes on to the archive.
    std::string::size_type dot = name.rfind('.');
    std::string ending = dot == std::string::npos ? name : name.substr(dot + 1);
    if (ending == "gscene") {
        GzipInputStream in(name);
        // Compressed scripts are read only from the file system; when such a file fails to open,
        // nothing else is tried.
        return in.good() ? parse(in) : nullptr;
    }
    if (ending == "bscene") {
        Bzip2InputStream in(name);
        return in.good() ? parse(in) : nullptr;
    }
    FileBytes bytes;
    // The archive is tried first; when the entry's parse yields no root, the plain file of the
    // same name is tried next.
    if (bytes.readEntry(archive, name)) {
        MemoryBuffer memory(bytes.data(), bytes.size());
        std::istream in(&memory);
        if (SG::Group* found = parse(in))
            return found;
    }
    std::ifstream file;
    if (!platform::openInput(file, name, false))
        return nullptr;
    log("Loading \"%s\"", name);
    return parse(file);
}

SG::Group* SceneLoader::parse(std::istream& in)
{
    // A root left by an earlier parse that threw is freed, and the link flag starts clear for this
    // parse.
    delete root;
    root = nullptr;
    linkedKindRead = false;
    SG::NodeKindTable roots = SG::rootNodeKinds();
    // Lines before the root are ignored; only the first root block is read.
    std::string line;
    bool found = false;
    // Reading stops at the first root head, and the root's reader consumes its block; lines after
    // that block are never read.
    while (!found && nextLine(in, line)) {
        for (int i = 0; i < roots.count && !found; ++i) {
            const SG::NodeKind& kind = roots.rows[i];
            if (!contains(line, kind.head))
                continue;
            found = true;
            // A root kind with no reader leaves root null; the link passes then do nothing, and
            // controller init is skipped.
            if (kind.read)
                root = kind.read(*this, in);
            else
                skipUnbuilt(line, in);
        }
    }
    // The passes run in this fixed order, each over the whole tree.
    if (linkedKindRead) {
        linkMirrors();
        linkVolumizers();
        linkReferences();
        linkSparks();
        linkLensFlares();
        linkArrays();
    }
    // Controllers are attached after the link passes, so their init sees the linked tree.
    initControllers();
    SG::Group* result = root;
    // Clearing root hands the tree to the caller, so the destructor will not delete it.
    root = nullptr;
    return result;
}

bool SceneLoader::readNodeToken(SG::Group* node, const std::string& line, std::istream& in)
{
    // Most lines are none of the keys below: the first characters they lack
    // rule most keys out before any search.
    const LineChars chars(line);
    const auto holds = [&](const char* key) { return chars.mayHold(key) && contains(line, key); };
    if (holds("Name ")) {
        node->setName(quoted(line));
    } else if (holds("ForceVisible")) {
        node->setForceVisible(contains(line, "yes"));
    } else if (holds("PivotPosition")) {
        float pivot[3] = {0.0f, 0.0f, 0.0f};
        readKeyFloats(line, pivot, 3);
        node->setPivot(Vector3(pivot[0], pivot[1], pivot[2]));
    } else if (holds("Enable {")) {
        // An "Enable {" line also holds "Enable ", so the block form must be tested before the
        // plain key.
        Envelope* envelope = readEnvelopeKeyBlock(in);
        if (!envelope)
            throw std::runtime_error("unable to load enable envelope");
        node->setEnableEnvelope(envelope);
    } else if (holds("Enable ")) {
        node->enabled = contains(line, "yes");
    } else if (holds("Keyframer {")) {
        // The unique_ptr deletes the keyframer when loading fails and the throw leaves;
        // setKeyframer then takes ownership.
        auto keyframer = std::make_unique<TrackKeyframer>();
        if (!keyframer->load(in))
            throw std::runtime_error("unable to load node keyframer");
        node->setKeyframer(keyframer.release());
    } else if (holds("KeyframerLW {")) {
        auto keyframer = std::make_unique<KeyframerLW>();
        if (!keyframer->load(in))
            throw std::runtime_error("unable to load node keyframer [lw]");
        // After loading, the LW keyframer fills its default keys before the node takes it.
        keyframer->fillDefaultKeys();
        node->setKeyframer(keyframer.release());
    } else if (holds("Pivot ")) {
        // Unlike PivotPosition, which starts from zeros, Pivot starts from the node's current
        // pivot, so any component readKeyFloats leaves unset keeps its value.
        float pivot[3] = {node->pivot.x, node->pivot.y, node->pivot.z};
        readKeyFloats(line, pivot, 3);
        node->setPivot(Vector3(pivot[0], pivot[1], pivot[2]));
    } else if (line.find('{') == std::string::npos) {
        // Returning false lets the calling block frame decide whether the line ends the block or
        // is ignored.
        return false; // no block head
    } else {
        SG::NodeKindTable kinds = SG::childNodeKinds();
        for (int i = 0; i < kinds.count; ++i) {
            const SG::NodeKind& kind = kinds.rows[i];
            // The first row whose head the line contains wins, which is why the table puts longer
            // heads such as "EdgeMesh {" before "Mesh {".
            if (!chars.mayHold(kind.head) || line.find(kind.head) == std::string::npos)
                continue;
            if (!kind.read) {
                skipUnbuilt(line, in);
                return true;
            }
            // The depth limit bounds the recursion through the readers; it is undone both on
            // return and when an exception passes through, so the count stays right.
            if (depth >= MAX_DEPTH)
                throw std::runtime_error("scene script nests its blocks too deeply: " + line);
            ++depth;
            SG::Group* child;
            try {
                child = kind.read(*this, in);
            } catch (...) {
                --depth;
                throw;
            }
            --depth;
            // A reader that gave up answers false, just like an unknown line.
            if (!child)
                return false;
            // Records whether any kind with a link pass was read, so parse knows to run the
            // passes.
            linkedKindRead = linkedKindRead || kind.link;
            node->addChild(child);
            return true;
        }
        // The IK block is tested only when no child kind matched.
        const SG::ControllerKind& ik = SG::ikControllerKind();
        if (!holds(ik.head))
            return false;
        if (!ik.read) {
            skipUnbuilt(line, in);
            return true;
        }
        SG::Controller* controller = ik.read(*this, in);
        // A broken IK block throws, while a broken child node only returns false.
        if (!controller)
            throw std::runtime_error("unable to load node ik controller");
        // The controller waits in pending until the whole tree is read.
        controller->setNode(node);
        addPendingController(node, controller);
    }
    return true;
}

SG::Group* SceneLoader::readGroup(std::istream& in)
{
    auto group = std::make_unique<SG::Group>(SG::NODE_GROUP);
    // A plain group has no keys of its own; lines no key takes are ignored until the line holding
    // "}".
    readGroupBlock(group.get(), in, [](const std::string&) { return false; });
    // One progress tick per group block.
    progressTick();
    return group.release();
}

void SceneLoader::runLinkPass(int type)
{
    const SG::NodeKind* kind = SG::childKindOfType(type);
    // Does nothing without a root, for a type missing from the child table, or for a kind without
    // a link pass.
    if (!root || !kind || !kind->link)
        return;
    struct Visit {
        const SG::NodeKind& kind;
        SG::Group& root;
        void operator()(SG::Group* node) const
        {
            // Visits each node before its children, root included; the link pass receives the root
            // so it can resolve names anywhere in the tree.
            if (node->getNodeType() == kind.type)
                kind.link(*node, root);
            for (ListNode* child = node->children.first; child; child = child->next)
                (*this)(static_cast<SG::Group*>(child->value));
        }
    };
    Visit{*kind, *root}(root);
}

void SceneLoader::linkMirrors()
{
    runLinkPass(SG::NODE_MIRROR);
}

void SceneLoader::linkVolumizers()
{
    runLinkPass(SG::NODE_VOLUMIZER);
}

void SceneLoader::linkReferences()
{
    runLinkPass(SG::NODE_REFERENCE);
}

void SceneLoader::linkSparks()
{
    runLinkPass(SG::NODE_SPARKS);
}

void SceneLoader::linkLensFlares()
{
    runLinkPass(SG::NODE_LENS_FLARE);
}

void SceneLoader::linkArrays()
{
    runLinkPass(SG::NODE_ARRAY);
}

void SceneLoader::initControllers()
{
    // Attached in reading order, initialised from the last one read.
    std::vector<std::pair<SG::Group*, SG::Controller*>> linked;
    // Swapping empties pending first: the nodes own these controllers once attached, so the
    // destructor must not delete them too.
    linked.swap(pending);
    for (auto& entry : linked)
        entry.first->addController(entry.second);
    // Without a root, the controllers are still attached but none is initialised.
    for (auto entry = linked.rbegin(); entry != linked.rend(); ++entry)
        if (root)
            entry->second->init(root);
}

void SceneLoader::addPendingController(SG::Group* node, SG::Controller* controller)
{
    // Ownership is taken in every case: a null node means the controller is deleted at once.
    if (node && controller)
        pending.emplace_back(node, controller);
    else
        delete controller;
}

void SceneLoader::dropNode(SG::Group* node)
{
    if (!node)
        return;
    for (auto entry = pending.begin(); entry != pending.end();) {
        bool inside = false;
        // An entry is dropped when its node, or any ancestor reached through getParent, is the
        // node being dropped.
        for (SG::Group* up = entry->first; up && !inside; up = up->getParent())
            inside = up == node;
        if (inside) {
            delete entry->second;
            entry = pending.erase(entry);
        } else {
            ++entry;
        }
    }
    // The node is deleted only after its pending entries are gone, so no entry points into freed
    // memory.
    delete node;
}

void SceneLoader::skipUnbuilt(const std::string& head, std::istream& in)
{
    log("Scene script: skipping a block of a kind not built yet: %s", head);
    // skipNestedBlock consumes the whole block, nested blocks included, so reading resumes after
    // it.
    skipNestedBlock(head, in);
}
