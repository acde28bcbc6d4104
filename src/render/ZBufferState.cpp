/*
 * Applies, undoes, reads and writes the depth settings of a ZBuffer block. Both apply and restore
 * return at once while the ZBUFFER kind is locked, so a locked kind leaves the GL depth state
 * untouched.
 */
#include "render/ZBufferState.h"

#include "render/Shader.h"
#include "render/StateReader.h"

void ZBufferState::apply()
{
    if (isLocked())
        return;
    if (enabled) {
        glEnable(GL_DEPTH_TEST);
        // The comparison function is set only when the test is enabled; with the test off, the
        // function already current stays.
        glDepthFunc(function);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(writeDepth ? GL_TRUE : GL_FALSE);
}

void ZBufferState::restore()
{
    if (isLocked())
        return;
    // Each step puts back only what apply may have changed from the defaults of test on, GL_LEQUAL
    // and writes on, so settings already at those defaults cost no GL call.
    if (!enabled)
        glEnable(GL_DEPTH_TEST);
    if (function != GL_LEQUAL)
        glDepthFunc(GL_LEQUAL);
    if (!writeDepth)
        glDepthMask(GL_TRUE);
}

bool ZBufferState::parse(std::istream& in, Shader& shader)
{
    ZBufferState* state = new ZBufferState;
    shader.addState(state);
    // A line naming none of the three keys makes the callback return false, leaving readBlock to
    // deal with it under the given error message.
    StateReader::readBlock(in, "PARSE ERROR! Unknown ZBuffer Token", [&](const std::string& line) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Write ")) {
            state->writeDepth = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Function ")) {
            StateReader::readComparison(line, state->function);
        } else {
            return false;
        }
        return true;
    });
    // Returns true whatever the block contained.
    return true;
}

void ZBufferState::write(std::ostream& out)
{
    writeBegin(out, "ZBuffer");
    writeBool(out, "Enable", enabled);
    writeBool(out, "Write", writeDepth);
    writeField(out, "Function", StateReader::comparisonWord(function));
    writeEnd(out);
}
