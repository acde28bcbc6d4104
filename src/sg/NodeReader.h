#pragma once

#include "core/ScriptBlocks.h"
#include "core/ScriptReader.h"

#include <istream>
#include <string>
#include <vector>

namespace SG {

class Controller;
class Group;

// What a node kind may ask of the scene loader while it reads its block: the
// keys every node shares and the child blocks, a plain group block, the
// controllers that wait for the tree, the drop of a node it gives up, and
// the progress tick. SceneLoader implements it; a kind sees no more of it.
class NodeReader : public ScriptReader {
public:
    // The keys every node block shares and the child blocks; false when the
    // line is none of them (or a child's reader gave up).
    virtual bool readNodeToken(Group* node, const std::string& line, std::istream& in) = 0;
    // A "Group {" block.
    virtual Group* readGroup(std::istream& in) = 0;
    // A controller read for a node waits, owned, until the whole tree is
    // read; the node's own entries go when a reader drops the node.
    virtual void addPendingController(Group* node, Controller* controller) = 0;
    // Deletes a node a reader gave up, with the pending controllers of its subtree.
    virtual void dropNode(Group* node) = 0;
    virtual void progressTick() const = 0;

    // A child of the subtree (never the node itself) with exactly this name.
    static Group* findDescendant(Group* node, const std::string& name);
    // Removes the last name of the list and returns it; empty for an empty list.
    static std::string popName(std::vector<std::string>& names);

    // The frame of most node blocks: each line goes to the common keys, then
    // to the kind's own; the first line that neither takes ends the block.
    template <class OwnKey>
    void readNodeBlock(Group* node, std::istream& in, OwnKey ownKey)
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
    void readGroupBlock(Group* node, std::istream& in, OwnKey ownKey)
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
    bool readKeyedBlock(Group* node, std::istream& in, OwnKey ownKey)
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
};

} // namespace SG
