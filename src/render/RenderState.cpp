/*
 * Holds the process-wide kind locks and the line writers that states use for their blocks. Floats,
 * integers and colours go through the stream's current formatting, so a precision set on the
 * stream changes what is written.
 */
#include "render/RenderState.h"

// Zero-initialised: every kind starts unlocked.
bool RenderState::locks[RenderState::KIND_COUNT] = {};

RenderState::~RenderState() = default;

void RenderState::writeBegin(std::ostream& out, const char* keyword)
{
    out << '\t' << keyword << " {\n";
}

void RenderState::writeEnd(std::ostream& out)
{
    out << "\t}\n";
}

void RenderState::writeField(std::ostream& out, const char* keyword, const char* value)
{
    out << "\t\t" << keyword << '\t' << value << '\n';
}

void RenderState::writeBool(std::ostream& out, const char* keyword, bool value)
{
    writeField(out, keyword, value ? "yes" : "no");
}

void RenderState::writeFloat(std::ostream& out, const char* keyword, float value)
{
    out << "\t\t" << keyword << '\t' << value << '\n';
}

void RenderState::writeInt(std::ostream& out, const char* keyword, long long value)
{
    out << "\t\t" << keyword << '\t' << value << '\n';
}

void RenderState::writeColor(std::ostream& out, const char* keyword, const float color[4])
{
    // The four components go on one line, separated by single spaces.
    out << "\t\t" << keyword << '\t' << color[0] << ' ' << color[1] << ' ' << color[2] << ' ' << color[3]
        << '\n';
}
