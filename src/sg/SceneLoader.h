#pragma once

#include "core/KeyNumbers.h"
#include "core/ProgressCallback.h"
#include "core/ScriptReader.h"

#include <istream>
#include <string>
#include <utility>
#include <vector>

class DataArchive;
class Envelope;

namespace SG {
class Controller;
class Group;
class Node;
} // namespace SG

// Reads one scene script into a node tree: the stream by the file's ending
// (gzip, bzip2, the data archive or plain text), the first lighting-model
// block as the root with every nested node block, then the link passes that
// turn names into nodes. Blocks of kinds not built yet are skipped whole and
// logged. Malformed sub-blocks throw std::runtime_error.
class SceneLoader : public ScriptReader {
public:
    // Node blocks nested deeper than this are a script error.
    static constexpr int MAX_DEPTH = 256;

    SceneLoader();
    // Deletes a root still held and the controllers not yet linked.
    ~SceneLoader() override;
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    void setProgressCallback(ProgressCallback callback) { progress = callback; }
    void setArchive(DataArchive* source) { archive = source; }

    // The root, or null; the caller owns it.
    SG::Group* load(const std::string& fileName);
    SG::Group* parse(std::istream& in);

    // The keys every node block shares and the child blocks; false when the
    // line is none of them (or a child's reader gave up).
    bool readNodeToken(SG::Group* node, const std::string& line, std::istream& in);
    SG::Group* readGroup(std::istream& in);

    void linkMirrors();
    void linkVolumizers();
    void linkReferences();
    void linkSparks();
    void linkLensFlares();
    void linkArrays();
    void initControllers();

    // A controller read for a node waits here, owned, until initControllers
    // attaches it; the node's own entries go when a reader drops the node.
    void addPendingController(SG::Group* node, SG::Controller* controller);
    int pendingControllerCount() const { return int(pending.size()); }
    // Deletes a node a reader gave up, with the pending controllers of its subtree.
    void dropNode(SG::Group* node);

    // A child of the subtree (never the node itself) with exactly this name.
    static SG::Group* findDescendant(SG::Group* node, const std::string& name);
    static std::string popName(std::vector<std::string>& names);

    // Helpers of the kind readers.
    void progressTick() const
    {
        if (progress)
            progress();
    }
    // The next line; false at the end of the stream.
    static bool nextLine(std::istream& in, std::string& line);
    // The numbers after the first word (core/KeyNumbers).
    static int readFloats(const std::string& line, float* values, int count)
    {
        return readKeyFloats(line, values, count);
    }
    static bool readInt(const std::string& line, int& value) { return readKeyInt(line, value); }
    // An envelope block, then the rest of the key's block up to its '}';
    // null when the envelope did not load.
    static Envelope* readEnvelope(std::istream& in);
    // Skips a block whose head was just read, up to its matching '}'.
    static void skipNestedBlock(const std::string& head, std::istream& in);
    // Logs a block of a kind not built yet, then skips it whole.
    static void skipUnbuilt(const std::string& head, std::istream& in);

    // The frame of most node blocks: each line goes to the common keys, then
    // to the kind's own; the first line that neither takes ends the block.
    template <class OwnKey>
    void readNodeBlock(SG::Group* node, std::istream& in, OwnKey ownKey)
    {
        std::string line;
        while (nextLine(in, line)) {
            if (readNodeToken(node, line, in))
                continue;
            if (!ownKey(line))
                break;
        }
    }
    // The frame of group and root blocks: lines no key takes are ignored and
    // the line holding "}" ends the block.
    template <class OwnKey>
    void readGroupBlock(SG::Group* node, std::istream& in, OwnKey ownKey)
    {
        std::string line;
        while (nextLine(in, line)) {
            if (readNodeToken(node, line, in) || ownKey(line))
                continue;
            if (contains(line, "}"))
                break;
        }
    }

    // The frame of blocks that refuse what they do not know: the common
    // keys, then the kind's own; a line holding "}" ends the block, any
    // other line makes it false (the reader then gives the node up).
    template <class OwnKey>
    bool readKeyedBlock(SG::Group* node, std::istream& in, OwnKey ownKey)
    {
        std::string line;
        while (nextLine(in, line)) {
            if (readNodeToken(node, line, in) || ownKey(line))
                continue;
            if (contains(line, "}"))
                return true;
            return false;
        }
        return true;
    }

private:
    void runLinkPass(int type);

    ProgressCallback progress = nullptr;
    DataArchive* archive = nullptr;
    SG::Group* root = nullptr;
    int depth = 0;
    std::vector<std::pair<SG::Group*, SG::Controller*>> pending;
};
