/*
 * Turns a parsed "Cull" block into GL face-culling and two-sided-lighting calls, and undoes them
 * afterwards. parse appends a new state to the shader, then fills its fields from the block's
 * lines through StateReader. apply sets GL from those fields, and restore puts GL back to
 * back-face culling with counter-clockwise winding and one-sided lighting. write prints the same
 * fields as a block. While the CULL kind is locked, apply and restore do nothing.
 */
#include "render/CullState.h"

#include "render/Shader.h"
#include "render/StateReader.h"

namespace {
// Each word maps to the GL constant stored in the field. FRONT_AND_BACK contains both of the later
// words.
const StateWord faceWords[] = {
    {"FRONT_AND_BACK", GL_FRONT_AND_BACK},
    {"BACK", GL_BACK},
    {"FRONT", GL_FRONT},
};

const StateWord windingWords[] = {
    {"CCW", GL_CCW},
    {"CW", GL_CW},
};
}

void CullState::apply()
{
    if (isLocked())
        return;
    if (enabled) {
        glEnable(GL_CULL_FACE);
        glFrontFace(winding);
        glCullFace(face);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // Two-sided lighting is only ever switched on here; restore switches it off again.
    if (twoSided)
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
}

void CullState::restore()
{
    if (isLocked())
        return;
    // restore only undoes what differs from the defaults. Culling is re-enabled only if this state
    // disabled it, and winding and face are reset to GL_CCW and GL_BACK only when this state
    // changed them.
    if (!enabled)
        glEnable(GL_CULL_FACE);
    if (twoSided)
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    if (winding != GL_CCW)
        glFrontFace(GL_CCW);
    if (face != GL_BACK)
        glCullFace(GL_BACK);
}

bool CullState::parse(std::istream& in, Shader& shader)
{
    CullState* state = new CullState;
    shader.addState(state);
    // Each line of the block goes to the callback, and false marks a line that no key matches.
    // Keys carry a trailing space, as in "Enable ".
    StateReader::readBlock(in, "PARSE ERROR! Unknown Cull Token", [&](const std::string& line) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "TwoSided ")) {
            state->twoSided = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Function ")) {
            StateReader::readWord(line, faceWords, state->face);
        } else if (StateReader::contains(line, "Winding ")) {
            StateReader::readWord(line, windingWords, state->winding);
        } else {
            return false;
        }
        return true;
    });
    // The state was added to the shader before its lines were read, so it stays there whatever the
    // block holds. parse returns true in every case.
    return true;
}

void CullState::write(std::ostream& out)
{
    const char* faceWord = StateReader::wordFor(static_cast<int>(face), faceWords);
    const char* windingWord = StateReader::wordFor(static_cast<int>(winding), windingWords);
    writeBegin(out, "Cull");
    writeBool(out, "Enable", enabled);
    writeBool(out, "TwoSided", twoSided);
    // A face or winding missing from the tables is written as the defaults, BACK and CCW.
    writeField(out, "Function", faceWord ? faceWord : "BACK");
    writeField(out, "Winding", windingWord ? windingWord : "CCW");
    writeEnd(out);
}
