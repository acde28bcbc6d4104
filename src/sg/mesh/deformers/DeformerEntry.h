#pragma once

#include "sg/mesh/deformers/DeformerKinds.h"

#include <istream>
#include <memory>
#include <ostream>
#include <vector>

class Mesh;

// One deformer of a DeformMesh chain: its kind, the current value of every
// key (an envelope feeding it or a constant), the deformer object that
// computes with them and the next entry. Owns its envelopes and deformer.
class DeformerEntry {
public:
    explicit DeformerEntry(const DeformerBlock& block);
    ~DeformerEntry();
    DeformerEntry(const DeformerEntry&) = delete;
    DeformerEntry& operator=(const DeformerEntry&) = delete;

    // Reads the block whose head was just read. Null when the block stops
    // on a line without "}" or the input ends inside it; an envelope that
    // does not load throws its key's message.
    static std::unique_ptr<DeformerEntry> read(const DeformerBlock& block, std::istream& in);
    // The head, the keys at indent + 1 and "}"; false when an envelope fails.
    bool write(std::ostream& out, int indent) const;
    // A new entry with clones of the envelopes and these constants.
    std::unique_ptr<DeformerEntry> clone() const;

    // The envelopes at the time into their constants, then every value to
    // the deformer.
    void configure(float time);
    // configure, then the deformer from input into output.
    void apply(const Mesh& input, Mesh& output, float time);

    // Takes ownership of the envelope of key index.
    void setEnvelope(int index, Envelope* envelope);

    int kind;
    const DeformerBlock* block;
    std::vector<DeformerValue> values;
    std::unique_ptr<Deformer> deformer;
    DeformerEntry* next = nullptr;
};
