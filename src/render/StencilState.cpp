/*
 * Reads, applies, restores and writes the stencil test of a "Stencil {" block. parse appends a new
 * state to the shader first, then fills it line by line through StateReader::readBlock. apply sets
 * the GL stencil test, function and operations from the fields. apply and restore do nothing while
 * the stencil kind is locked.
 */
#include "render/StencilState.h"

#include "render/Shader.h"
#include "render/StateReader.h"

#include <GL/glext.h>

namespace {
// findWord takes the first contained word, so INCR_WRAP and DECR_WRAP must come before INCR and
// DECR, which they contain.
const StateWord operationWords[] = {
    {"KEEP", GL_KEEP},
    {"ZERO", GL_ZERO},
    {"REPLACE", GL_REPLACE},
    {"INCR_WRAP", GL_INCR_WRAP_EXT},
    {"DECR_WRAP", GL_DECR_WRAP_EXT},
    {"INCR", GL_INCR},
    {"DECR", GL_DECR},
    {"INVERT", GL_INVERT},
};

const char* operationWord(GLenum operation)
{
    const char* word = StateReader::wordFor(static_cast<int>(operation), operationWords);
    // An operation missing from the table is written as ZERO.
    return word ? word : "ZERO";
}
}

void StencilState::apply()
{
    if (isLocked())
        return;
    if (enabled) {
        glEnable(GL_STENCIL_TEST);
        glStencilOp(fail, zFail, zPass);
        glStencilFunc(function, reference, mask);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
}

void StencilState::restore()
{
    if (isLocked())
        return;
    // The test is disabled only when apply enabled it; a state with enabled false leaves the test
    // as apply set it.
    if (enabled)
        glDisable(GL_STENCIL_TEST);
}

bool StencilState::parse(std::istream& in, Shader& shader)
{
    StencilState* state = new StencilState;
    // The state joins the shader before its lines are read, so it is already there when a bad line
    // throws.
    shader.addState(state);
    StateReader::readBlock(in, "PARSE ERROR! Unknown Stencil Token", [&](const std::string& line) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Function ")) {
            StateReader::readComparison(line, state->function);
        } else if (StateReader::contains(line, "Reference ")) {
            StateReader::readInt(line, state->reference);
        } else if (StateReader::contains(line, "WriteMask ")) {
            StateReader::readUnsigned(line, state->writeMask);
        } else if (StateReader::contains(line, "Mask ")) {
            StateReader::readUnsigned(line, state->mask);
        } else if (StateReader::contains(line, "ZFail ")) {
            StateReader::readWord(line, operationWords, state->zFail);
        } else if (StateReader::contains(line, "Fail ")) {
            StateReader::readWord(line, operationWords, state->fail);
        } else if (StateReader::contains(line, "ZPass ")) {
            StateReader::readWord(line, operationWords, state->zPass);
        } else {
            // Any other line ends the block: a "}" line ends it cleanly, anything else throws the
            // stencil message.
            return false;
        }
        return true;
    });
    return true;
}

void StencilState::write(std::ostream& out)
{
    writeBegin(out, "Stencil");
    writeBool(out, "Enable", enabled);
    writeInt(out, "Reference", reference);
    writeInt(out, "Mask", mask);
    writeInt(out, "WriteMask", writeMask);
    writeField(out, "Function", StateReader::comparisonWord(function));
    writeField(out, "Fail", operationWord(fail));
    writeField(out, "ZFail", operationWord(zFail));
    writeField(out, "ZPass", operationWord(zPass));
    writeEnd(out);
}
