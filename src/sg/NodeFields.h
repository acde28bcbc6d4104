#pragma once

#include "anim/EnvelopeBlock.h"
#include "core/ScriptReader.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

class Envelope;
class Ref;

namespace SG {

// Small pieces the node kinds share for their fields.

// Deletes the envelope held in the slot and keeps the new one (owned).
void replaceEnvelope(Envelope*& slot, Envelope* envelope);
// A copy of the envelope, or null.
Envelope* cloneEnvelope(const Envelope* envelope);
// The line key, a TAB and the image's alias in double quotes (its name when
// it has no alias) one TAB deeper than indent; nothing without an image.
void writeImageKey(std::ostream& out, int indent, const char* key, const Ref& image);

// An envelope key of a node block: its head, the node's setter and the
// message thrown when the envelope does not load.
template <class Node>
struct EnvelopeKey {
    const char* head;
    void (Node::*set)(Envelope*);
    const char* error;
};

// The first key of the table whose head the line holds reads its envelope
// into the node; a broken envelope throws with the key's message. False
// when the line holds none of the heads.
template <class Node, std::size_t N>
bool readEnvelopeKey(Node& node, const EnvelopeKey<Node> (&keys)[N], const std::string& line, std::istream& in)
{
    for (const EnvelopeKey<Node>& key : keys) {
        if (!ScriptReader::contains(line, key.head))
            continue;
        Envelope* envelope = readEnvelopeKeyBlock(in);
        if (!envelope)
            throw std::runtime_error(key.error);
        (node.*key.set)(envelope);
        return true;
    }
    return false;
}

} // namespace SG
