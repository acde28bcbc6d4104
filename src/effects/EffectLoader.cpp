/*
 * Reads one effect block of the script line by line. parseBlock loops until a closing brace or the
 * end of the stream and hands every other line to onToken. The base onToken applies the keys every
 * effect shares and returns false for the rest, so a kind's override can try its own keys.
 */
#include "effects/EffectLoader.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "core/LineScan.h"
#include "effects/Effect.h"
#include "render/DrawMode.h"

#include <memory>
#include <stdexcept>

EffectLoader::EffectLoader(const std::string& keyword) : keyword(keyword) {}

EffectLoader::~EffectLoader() = default;

Effect* EffectLoader::create()
{
    return nullptr;
}

bool EffectLoader::parseBlock(std::istream& in, Effect* effect)
{
    // A block cut short by the end of the file is accepted.
    while (!in.fail() && !in.bad()) {
        std::string line = readLine(in);
        // Nothing left after the last line: the end of the file ends the block.
        if (line.empty() && in.eof())
            return true;
        // Any line containing "}" ends the block, so a nested key block must consume its own
        // closing line, as the Visible branch does.
        if (contains(line, "}"))
            return true;
        if (!onToken(line, in, effect))
            return false;
    }
    return true;
}

bool EffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    // The tests run in order and the first substring match wins; each key needs its trailing space
    // or " {" to match.
    if (contains(line, "Name ")) {
        effect->setName(quoted(line));
    } else if (contains(line, "Start ")) {
        float value;
        // A value that does not scan leaves the field as it was.
        if (scanLine(line, "%*s %f", &value) == 1)
            effect->setStart(value);
    } else if (contains(line, "End ")) {
        float value;
        if (scanLine(line, "%*s %f", &value) == 1)
            effect->setEnd(value);
    } else if (contains(line, "Layer ")) {
        int value;
        if (scanLine(line, "%*s %d", &value) == 1)
            effect->setLayer(value);
    } else if (contains(line, "Visible {")) {
        std::unique_ptr<Envelope> envelope = readEnvelopeBlock(in);
        // A visibility envelope that fails to load throws and ends the whole script, unlike
        // readTrack, which only returns null.
        if (!envelope)
            throw std::runtime_error("EffectLoader::onToken() unable to load visible track");
        readLine(in); // the "}" that closes "Visible {"
        effect->setVisibleTrack(envelope.release());
    } else if (contains(line, "DrawMode ")) {
        effect->setDrawMode(drawModeInLine(line));
    } else {
        return false;
    }
    return true;
}
