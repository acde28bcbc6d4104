/*
 * Reads, applies and writes the polygon rasterisation mode of a shader. parse appends a new state
 * to the shader before reading its block. apply sets the mode for the chosen faces, and restore
 * puts both faces back to fill. Each does so only when the state is enabled and the polygon kind
 * is unlocked.
 */
#include "render/PolygonState.h"

#include "render/Shader.h"
#include "render/StateReader.h"

#include <stdexcept>

namespace {
const StateWord modeWords[] = {
    {"POINT", GL_POINT},
    {"LINE", GL_LINE},
    {"FILL", GL_FILL},
};

const StateWord faceWords[] = {
    {"FRONT_AND_BACK", GL_FRONT_AND_BACK},
    {"FRONT", GL_FRONT},
    {"BACK", GL_BACK},
};
}

void PolygonState::apply()
{
    if (isLocked())
        return;
    if (enabled)
        glPolygonMode(face, mode);
}

void PolygonState::restore()
{
    if (isLocked())
        return;
    // Restore writes the fixed default rather than the mode in force before apply, whatever face
    // apply changed.
    if (enabled)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

bool PolygonState::parse(std::istream& in, Shader& shader)
{
    PolygonState* state = new PolygonState;
    shader.addState(state);
    StateReader::readBlock(in, "PARSE ERROR! Unknown Polygon Token", [&](const std::string& line) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Mode ")) {
            // An unknown mode or face word throws out of parse after the state has already been
            // appended to the shader.
            if (!StateReader::readWord(line, modeWords, state->mode))
                throw std::runtime_error("PARSE ERROR! Unknown Polygon Mode type");
        } else if (StateReader::contains(line, "Face ")) {
            if (!StateReader::readWord(line, faceWords, state->face))
                throw std::runtime_error("PARSE ERROR! Unknown Polygon Face type");
        } else {
            return false;
        }
        return true;
    });
    return true;
}

void PolygonState::write(std::ostream& out)
{
    // wordFor gives null for a value with no word, and FILL or FRONT_AND_BACK is written then, the
    // same values a new state starts with.
    const char* modeWord = StateReader::wordFor(static_cast<int>(mode), modeWords);
    const char* faceWord = StateReader::wordFor(static_cast<int>(face), faceWords);
    writeBegin(out, "Polygon");
    writeBool(out, "Enable", enabled);
    writeField(out, "Mode", modeWord ? modeWord : "FILL");
    writeField(out, "Face", faceWord ? faceWord : "FRONT_AND_BACK");
    writeEnd(out);
}
