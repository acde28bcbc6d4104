/*
 * Parses, applies, restores and writes the colour logic-operation state. parse fills a new state
 * from the lines of its block, apply switches GL_COLOR_LOGIC_OP on with the chosen op, restore
 * switches it off again, and write emits the block. The opWords table maps script words to GL ops
 * for reading and back to words for writing.
 */
#include "render/LogicOpState.h"

#include "render/Shader.h"
#include "render/StateReader.h"

#include <stdexcept>

namespace {
// Each entry pairs a script word with its GL op; parse and write both use this one table.
const StateWord opWords[] = {
    {"CLEAR", GL_CLEAR},
    {"SET", GL_SET},
    {"COPY_INVERTED", GL_COPY_INVERTED},
    {"COPY", GL_COPY},
    {"NOOP", GL_NOOP},
    {"AND_REVERSE", GL_AND_REVERSE},
    {"AND_INVERTED", GL_AND_INVERTED},
    {"NAND", GL_NAND},
    {"AND", GL_AND},
    {"OR_REVERSE", GL_OR_REVERSE},
    {"OR_INVERTED", GL_OR_INVERTED},
    {"NOR", GL_NOR},
    {"XOR", GL_XOR},
    {"OR", GL_OR},
    {"EQUIV", GL_EQUIV},
    {"INVERT", GL_INVERT},
};
}

void LogicOpState::apply()
{
    if (isLocked())
        return;
    // A disabled state leaves the logic-op enable as it is rather than switching it off, and
    // restore mirrors that, so only enabled states change GL.
    if (enabled) {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(op);
    }
}

void LogicOpState::restore()
{
    if (isLocked())
        return;
    if (enabled)
        glDisable(GL_COLOR_LOGIC_OP);
}

bool LogicOpState::parse(std::istream& in, Shader& shader)
{
    // The state is added to the shader before its block is read, so it is already appended when a
    // later line throws.
    LogicOpState* state = new LogicOpState;
    shader.addState(state);
    // The callback returns false for a line it does not know, and readBlock is given the
    // unknown-token message for that case.
    StateReader::readBlock(in, "PARSE ERROR! Unknown LogicOp Token", [&](const std::string& line) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Op ")) {
            if (!StateReader::readWord(line, opWords, state->op))
                throw std::runtime_error("PARSE ERROR! Unknown LogiOp Op type");
        } else {
            return false;
        }
        return true;
    });
    return true;
}

void LogicOpState::write(std::ostream& out)
{
    // An op not in the table, such as one set directly, is written as COPY, the default op.
    const char* word = StateReader::wordFor(static_cast<int>(op), opWords);
    writeBegin(out, "LogicOp");
    writeBool(out, "Enable", enabled);
    writeField(out, "Op", word ? word : "COPY");
    writeEnd(out);
}
