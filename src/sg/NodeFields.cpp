/*
 * Helpers the node kinds share: replacing and cloning owned envelopes, and writing an image
 * reference as a quoted script key.
 */
#include "sg/NodeFields.h"

#include "anim/Envelope.h"
#include "core/WriteIndent.h"
#include "render/Image.h"
#include "render/Ref.h"

namespace SG {

void replaceEnvelope(Envelope*& slot, Envelope* envelope)
{
    // Passing the envelope already held would otherwise delete it and leave the slot pointing at
    // freed memory.
    if (envelope == slot)
        return;
    delete slot;
    slot = envelope;
}

Envelope* cloneEnvelope(const Envelope* envelope)
{
    return envelope ? envelope->clone() : nullptr;
}

void writeImageKey(std::ostream& out, int indent, const char* key, const Ref& image)
{
    // A reference that does not hold an Image writes nothing.
    const Image* picture = image.as<Image>();
    if (!picture)
        return;
    // Without an alias, the name: "" would find the newest image without one.
    const std::string& held = picture->getAlias().empty() ? picture->getName() : picture->getAlias();
    writeIndent(out, indent + 1);
    out << key << "\t\"" << held << "\"\n";
}

} // namespace SG
