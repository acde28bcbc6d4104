/*
 * Builds, reads, writes, copies and runs one entry of a deformer chain. The constructor creates
 * the kind's deformer and seeds every value from its key row's initial numbers. read then fills
 * constants and envelopes from the script up to the closing line, and only then hands the values
 * to the deformer. Each frame, configure overwrites number[0] of every enveloped value with the
 * envelope at that time and passes the whole array on; apply follows that with the deformation.
 */
#include "sg/mesh/deformers/DeformerEntry.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "sg/NodeReader.h"
#include "sg/mesh/deformers/Deformer.h"

#include <stdexcept>
#include <string>

namespace {

// A null line means the kind has no log line; nothing is logged without a logger either.
void log(const char* line)
{
    if (line && Logger::instance)
        Logger::instance->line(line);
}

// Reads the constant of a key from its line; values absent stay as they were.
void readConstant(const DeformerKey& key, const std::string& line, DeformerValue& value)
{
    // For KEY_FLAG, any line containing "yes" gives 1 and anything else 0.
    switch (key.form) {
    case KEY_INT: readKeyInt(line, value.integer); break;
    case KEY_FLOAT: readKeyFloats(line, value.number, 1); break;
    case KEY_VECTOR: readKeyFloats(line, value.number, 3); break;
    case KEY_FLAG: value.integer = ScriptReader::contains(line, "yes") ? 1 : 0; break;
    }
}

void writeConstant(std::ostream& out, const DeformerKey& key, const DeformerValue& value)
{
    // constantKey already ends in a blank, so the value follows it directly.
    out << key.constantKey;
    switch (key.form) {
    case KEY_INT: out << value.integer; break;
    case KEY_FLOAT: out << value.number[0]; break;
    case KEY_VECTOR: out << value.number[0] << ' ' << value.number[1] << ' ' << value.number[2]; break;
    case KEY_FLAG: out << (value.integer ? "yes" : "no"); break;
    }
    out << '\n';
}

} // namespace

DeformerEntry::DeformerEntry(const DeformerBlock& kindBlock)
    : kind(kindBlock.kind), block(&kindBlock), deformer(kindBlock.create())
{
    DeformerKeys keys = block->keys();
    values.resize(size_t(keys.count));
    for (int i = 0; i < keys.count; ++i) {
        const DeformerKey& key = keys.rows[i];
        DeformerValue& value = values[size_t(i)];
        // Integers and flags take initial[0] truncated, so the table's {1} for Axis starts it at
        // 1.
        value.integer = int(key.initial[0]);
        for (int c = 0; c < 3; ++c)
            value.number[c] = key.initial[c];
    }
}

DeformerEntry::~DeformerEntry()
{
    for (DeformerValue& value : values)
        delete value.envelope;
}

// Passing the envelope already held keeps it; a different one deletes the old. index must be a key
// row of this kind.
void DeformerEntry::setEnvelope(int index, Envelope* envelope)
{
    DeformerValue& value = values[size_t(index)];
    if (value.envelope != envelope)
        delete value.envelope;
    value.envelope = envelope;
}

std::unique_ptr<DeformerEntry> DeformerEntry::read(const DeformerBlock& block, std::istream& in)
{
    // The envelopes read so far go with the entry when the block fails.
    auto entry = std::make_unique<DeformerEntry>(block);
    DeformerKeys keys = block.keys();
    std::string line;
    while (nextLine(in, line)) {
        int found = -1;
        bool envelope = false;
        // The first row that matches ends the search, and within a row the envelope key is tested
        // first, so "Amp1 {" counts as an envelope although it also contains "Amp1 ".
        for (int i = 0; i < keys.count && found < 0; ++i) {
            const DeformerKey& key = keys.rows[i];
            if (key.envelopeKey && ScriptReader::contains(line, key.envelopeKey)) {
                found = i;
                envelope = true;
            } else if (key.constantKey && ScriptReader::contains(line, key.constantKey)) {
                found = i;
            }
        }
        // A line matching no key ends the block: with "}" the entry is configured at time 0
        // between the kind's log lines and returned, otherwise the block is rejected.
        if (found < 0) {
            if (!ScriptReader::contains(line, "}"))
                return nullptr;
            log(block.addingLine);
            entry->deformer->configure(entry->values.data(), 0.0f);
            log(block.addedLine);
            return entry;
        }
        const DeformerKey& key = keys.rows[found];
        if (envelope) {
            Envelope* read = readEnvelopeKeyBlock(in);
            // When this throws, the unique_ptr entry deletes the envelopes already attached.
            if (!read)
                throw std::runtime_error(key.failure);
            entry->setEnvelope(found, read);
        } else {
            readConstant(key, line, entry->values[size_t(found)]);
        }
    }
    // The input ended before the closing line.
    return nullptr;
}

bool DeformerEntry::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << block->head << '\n';
    DeformerKeys keys = block->keys();
    for (int n = 0; n < keys.count; ++n) {
        // Melt writes in its own writeOrder and the other kinds in table order; the mapped index
        // selects both the key row and its value.
        int i = block->writeOrder ? block->writeOrder[n] : n;
        const DeformerKey& key = keys.rows[i];
        const DeformerValue& value = values[size_t(i)];
        // An enveloped value is written as its envelope block and its constant is not written; a
        // key with neither an envelope nor a constant key writes nothing.
        if (value.envelope) {
            // The key without its " {".
            std::string name(key.envelopeKey, std::string(key.envelopeKey).size() - 2);
            if (!writeEnvelopeBlock(out, name.c_str(), *value.envelope, indent + 1, indent + 2))
                return false;
        } else if (key.constantKey) {
            writeIndent(out, indent + 1);
            writeConstant(out, key, value);
        }
    }
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

std::unique_ptr<DeformerEntry> DeformerEntry::clone() const
{
    auto copy = std::make_unique<DeformerEntry>(*block);
    for (size_t i = 0; i < values.size(); ++i) {
        // The copied value carries the source's envelope pointer, so it is replaced at once by a
        // clone, so the two entries never delete the same envelope.
        copy->values[i] = values[i];
        copy->values[i].envelope = values[i].envelope ? values[i].envelope->clone() : nullptr;
    }
    // Configured at time 0, as read does, so the copy is usable before its first frame.
    copy->deformer->configure(copy->values.data(), 0.0f);
    return copy;
}

void DeformerEntry::configure(float time)
{
    // Only number[0] is driven by an envelope; integer and number[1] and number[2] stay as they
    // are.
    for (DeformerValue& value : values)
        if (value.envelope)
            value.number[0] = value.envelope->evaluate(time);
    deformer->configure(values.data(), time);
}

void DeformerEntry::apply(const Mesh& input, Mesh& output, float time)
{
    configure(time);
    deformer->deform(input, output);
}
