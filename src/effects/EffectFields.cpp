/*
 * Helpers the effect kinds share for their fields. They cover envelope slots that own what they
 * hold, float keys scanned from a line, images looked up in and given back to ImageMgr, and the
 * block, key and envelope lines of the script, each key written one TAB deeper than its block.
 */
#include "effects/EffectFields.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "core/LineScan.h"
#include "core/ScriptReader.h"
#include "core/WriteIndent.h"
#include "effects/Effect.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/Ref.h"


void replaceTrack(Envelope*& slot, Envelope* envelope)
{
    // The equality test keeps replaceTrack(slot, slot) from deleting the envelope it is about to
    // store.
    if (slot != envelope)
        delete slot;
    slot = envelope;
}

int scanFloats(const std::string& line, float* const* fields, int count)
{
    float r[4];
    // A negative count from scanLine is taken as nothing read. Values beyond count are dropped: a
    // line with four numbers and count 2 fills only two fields.
    int n = scanLine(line, "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
    if (n < 0)
        n = 0;
    if (n > count)
        n = count;
    for (int i = 0; i < n; ++i)
        *fields[i] = r[i];
    return n;
}

int scanFloats(const std::string& line, float* values, int count)
{
    // Slots at or past count point at values[0], so no pointer beyond a short array is formed;
    // scanFloats writes only the first n of them, with n at most count.
    float* fields[4] = {&values[0], &values[count > 1 ? 1 : 0], &values[count > 2 ? 2 : 0], &values[count > 3 ? 3 : 0]};
    return scanFloats(line, fields, count);
}

Ref findQuotedImage(const std::string& line)
{
    // A null Ref when no ImageMgr exists.
    return ImageMgr::instance ? ImageMgr::instance->findImage(ScriptReader::quoted(line)) : Ref();
}

void releaseHeldImage(Ref& handle)
{
    if (handle && ImageMgr::instance)
        ImageMgr::instance->releaseImage(handle);
}

void writeFloats(std::ostream& out, int indent, const char* key, const float* values, int count)
{
    writeIndent(out, indent + 1);
    out << key << "\t";
    for (int i = 0; i < count; ++i)
        out << (i ? " " : "") << values[i];
    out << "\n";
}

void writeImageAlias(std::ostream& out, int indent, const char* key, const Ref& image)
{
    if (const Image* picture = static_cast<const Image*>(image.get())) {
        // Without an alias, the name: "" would find the newest image without one.
        const std::string& held = picture->getAlias().empty() ? picture->getName() : picture->getAlias();
        writeIndent(out, indent + 1);
        out << key << "\t\"" << held << "\"\n";
    }
}

bool writeTrack(std::ostream& out, int indent, const char* key, const Envelope* envelope)
{
    // No envelope counts as success, so optional tracks can be joined with && as the kinds' write
    // methods do.
    return !envelope || writeEnvelopeBlock(out, key, *envelope, indent + 1, indent + 2);
}

Envelope* readTrack(std::istream& in)
{
    std::unique_ptr<Envelope> envelope = readEnvelopeBlock(in);
    // The envelope block's result is passed on unchecked, so a failed block gives null while the
    // closing line is still consumed.
    ScriptReader::readLine(in); // the "}" of the key's block
    return envelope.release();
}

bool writeBlockHead(std::ostream& out, int indent, const char* keyword, const Effect& effect)
{
    writeIndent(out, indent);
    out << keyword << " {\n";
    // The qualified call writes only the base's common keys. A virtual call would reach the kind's
    // own write, which calls writeBlockHead again.
    return effect.Effect::write(out, indent);
}

bool writeBlockEnd(std::ostream& out, int indent)
{
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

bool writeTracks(std::ostream& out, int indent, const char* const* keys, Envelope* const* envelopes, int count)
{
    for (int i = 0; i < count; ++i)
        if (!writeTrack(out, indent, keys[i], envelopes[i]))
            return false;
    return true;
}
