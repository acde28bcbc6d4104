/*
 * The alpha test of a shader: apply and restore switch GL's alpha test around drawing, parse reads
 * an "Alpha {" block, and write prints it back in the same words.
 */
#include "render/AlphaState.h"

#include "render/Shader.h"
#include "render/StateReader.h"

void AlphaState::apply()
{
    // While the alpha kind is locked, apply and restore both leave GL as it is.
    if (isLocked())
        return;
    if (enabled) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(function, reference);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void AlphaState::restore()
{
    if (isLocked())
        return;
    // Only a state that switched the test on switches it off again.
    if (enabled)
        glDisable(GL_ALPHA_TEST);
}

bool AlphaState::parse(std::istream& in, Shader& shader)
{
    AlphaState* state = new AlphaState;
    // Appended before reading, so the state stays in the shader even when the block has unknown
    // lines.
    shader.addState(state);
    StateReader::readBlock(in, "PARSE ERROR! Unknown Alpha Token", [&](const std::string& line) {
        if (StateReader::contains(line, "Enable ")) {
            state->enabled = StateReader::yesNo(line);
        } else if (StateReader::contains(line, "Function ")) {
            StateReader::readComparison(line, state->function);
        } else if (StateReader::contains(line, "Reference ")) {
            StateReader::readFloat(line, state->reference);
        } else {
            // Each line none of the keys match goes back to readBlock as false, along with the
            // unknown-token message.
            return false;
        }
        return true;
    });
    return true;
}

void AlphaState::write(std::ostream& out)
{
    writeBegin(out, "Alpha");
    writeBool(out, "Enable", enabled);
    writeFloat(out, "Reference", reference);
    // The function is written as its comparison word, the same words readComparison reads.
    writeField(out, "Function", StateReader::comparisonWord(function));
    writeEnd(out);
}
