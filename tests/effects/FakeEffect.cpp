/*
 * Gives FakeEffect its writer and FakeEffectLoader its key handling, and provides takeCalls for
 * reading the shared record of calls. write emits a Fake block whose common keys come from
 * Effect::write, the loader tries the common keys before its own Speed key and throws on anything
 * else, and takeCalls joins the static record and empties it.
 */
#include "FakeEffect.h"

#include "core/WriteIndent.h"

#include <cstdio>

// Shared by every FakeEffect, so tests drain it with takeCalls between steps.
std::vector<std::string> FakeEffect::calls;

bool FakeEffect::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Fake {\n";
    // If the common keys fail, false is returned with the block left open and no Speed line
    // written.
    if (!Effect::write(out, indent))
        return false;
    writeIndent(out, indent + 1);
    // Speed goes last, after the common keys, which FakeEffectLoader::onToken accepts in any
    // order.
    out << "Speed\t" << speed << "\n";
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

bool FakeEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    // Common keys take priority, so Speed is tried only for lines the base does not take.
    if (EffectLoader::onToken(line, in, effect))
        return true;
    // The trailing blank keeps a word that merely starts with Speed, without a blank after it,
    // from matching.
    if (contains(line, "Speed ")) {
        // %*s skips the key word and the float goes straight into speed; if no number follows,
        // sscanf leaves speed unchanged.
        std::sscanf(line.c_str(), "%*s %f", &static_cast<FakeEffect*>(effect)->speed);
        return true;
    }
    // Any other line throws with the line in the message, which the throwing-loader test matches
    // in full.
    throw std::runtime_error("FakeEffect unknown token: " + line);
}

std::string takeCalls()
{
    std::string text;
    for (const std::string& call : FakeEffect::calls)
        text += (text.empty() ? "" : " ") + call;
    // Clearing after joining means each call to takeCalls returns only the calls made since the
    // previous one.
    FakeEffect::calls.clear();
    return text;
}
