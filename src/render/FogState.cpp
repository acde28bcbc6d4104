/*
 * Turns a parsed "Fog" block into GL fog settings. parse appends a new state to the shader, then
 * fills its fields from the block's lines through StateReader. apply enables fog with the stored
 * mode, density, range, colour and hint, or disables it. restore disables fog only when this state
 * enabled it, and write prints the fields back as a block. While the FOG kind is locked, apply and
 * restore do nothing.
 */
#include "render/FogState.h"

#include "render/Shader.h"
#include "render/StateReader.h"

namespace {
// EXPSQR comes before EXP, the word it begins with.
const StateWord modeWords[] = {
    {"LINEAR", GL_LINEAR},
    {"EXPSQR", GL_EXP2},
    {"EXP", GL_EXP},
};

// PER_VERTEX asks for the fastest fog hint and PER_PIXEL for the nicest.
const StateWord hintWords[] = {
    {"PER_VERTEX", GL_FASTEST},
    {"PER_PIXEL", GL_NICEST},
};
}

void FogState::apply()
{
    if (isLocked())
        return;
    if (enabled) {
        glEnable(GL_FOG);
        // All parameters are set even where the mode ignores some: density under GL_LINEAR, and
        // start and end under GL_EXP or GL_EXP2.
        glFogi(GL_FOG_MODE, static_cast<GLint>(mode));
        glFogf(GL_FOG_DENSITY, density);
        glFogf(GL_FOG_START, start);
        glFogf(GL_FOG_END, end);
        glFogfv(GL_FOG_COLOR, color);
        glHint(GL_FOG_HINT, hint);
    } else {
        glDisable(GL_FOG);
    }
}

void FogState::restore()
{
    if (isLocked())
        return;
    // Only fog this state turned on is turned off; a state that disabled fog leaves it disabled.
    if (enabled)
        glDisable(GL_FOG);
}

bool FogState::parse(std::istream& in, Shader& shader)
{
    FogState* state = new FogState;
    shader.addState(state);
    // Keys are matched with their trailing space, and any line no key matches makes the callback
    // return false.
    StateReader::readBlock(in, "PARSE ERROR! Unknown Fog Token", [&](const std::string& line) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Start ")) {
            StateReader::readFloat(line, state->start);
        } else if (StateReader::contains(line, "End ")) {
            StateReader::readFloat(line, state->end);
        } else if (StateReader::contains(line, "Density ")) {
            StateReader::readFloat(line, state->density);
        } else if (StateReader::contains(line, "Color ")) {
            StateReader::readFloats(line, state->color);
        } else if (StateReader::contains(line, "Function ")) {
            StateReader::readWord(line, modeWords, state->mode);
        } else if (StateReader::contains(line, "Apply ")) {
            StateReader::readWord(line, hintWords, state->hint);
        } else {
            return false;
        }
        return true;
    });
    // parse returns true in every case; the state is in the shader before any line is read.
    return true;
}

void FogState::write(std::ostream& out)
{
    const char* modeWord = StateReader::wordFor(static_cast<int>(mode), modeWords);
    writeBegin(out, "Fog");
    writeBool(out, "Enable", enabled);
    writeFloat(out, "Start", start);
    writeFloat(out, "End", end);
    writeFloat(out, "Density", density);
    writeColor(out, "Color", color);
    writeField(out, "Function", modeWord ? modeWord : "EXP");
    // Any hint other than GL_FASTEST is written as PER_PIXEL, and a mode missing from the table is
    // written as EXP.
    writeField(out, "Apply", hint == GL_FASTEST ? "PER_VERTEX" : "PER_PIXEL");
    writeEnd(out);
}
