/*
 * Blending for shaders: parse reads a "Blend {" block into a BlendState through the word tables
 * below, and write prints it back through the same tables. apply and restore bracket drawing with
 * GL's blend settings. The equation, separate-factor and blend-colour calls are made only when
 * their extension flags are set. When lighting is to be off, apply pushes the lighting attributes
 * once and restore pops what was pushed. A lock on the blend kind makes both skip their GL
 * changes, apart from that pop.
 */
#include "render/BlendState.h"

#include "app/Extensions.h"
#include "render/Shader.h"
#include "render/StateReader.h"

namespace {
// Each word comes ahead of any shorter word it contains, e.g. SRC_ALPHA_SATURATE before SRC_ALPHA
// and ONE after every ONE_MINUS_ word.
const StateWord sourceWords[] = {
    {"ZERO", GL_ZERO},
    {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
    {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
    {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
    {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
    {"SRC_ALPHA", GL_SRC_ALPHA},
    {"DST_ALPHA", GL_DST_ALPHA},
    {"DST_COLOR", GL_DST_COLOR},
    {"ONE_MINUS_CONSTANT_COLOR", GL_ONE_MINUS_CONSTANT_COLOR},
    {"ONE_MINUS_CONSTANT_ALPHA", GL_ONE_MINUS_CONSTANT_ALPHA},
    {"ONE", GL_ONE},
    {"CONSTANT_COLOR", GL_CONSTANT_COLOR},
    {"CONSTANT_ALPHA", GL_CONSTANT_ALPHA},
};

// SRC_COLOR and its complement are here only, DST_COLOR and SRC_ALPHA_SATURATE only among the
// source words.
const StateWord destinationWords[] = {
    {"ZERO", GL_ZERO},
    {"ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
    {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
    {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
    {"SRC_COLOR", GL_SRC_COLOR},
    {"SRC_ALPHA", GL_SRC_ALPHA},
    {"DST_ALPHA", GL_DST_ALPHA},
    {"ONE_MINUS_CONSTANT_COLOR", GL_ONE_MINUS_CONSTANT_COLOR},
    {"ONE_MINUS_CONSTANT_ALPHA", GL_ONE_MINUS_CONSTANT_ALPHA},
    {"ONE", GL_ONE},
    {"CONSTANT_COLOR", GL_CONSTANT_COLOR},
    {"CONSTANT_ALPHA", GL_CONSTANT_ALPHA},
};

// REVERSE_SUBTRACT comes ahead of SUBTRACT, which it contains.
const StateWord equationWords[] = {
    {"ADD", GL_FUNC_ADD},
    {"MIN", GL_MIN},
    {"MAX", GL_MAX},
    {"REVERSE_SUBTRACT", GL_FUNC_REVERSE_SUBTRACT},
    {"SUBTRACT", GL_FUNC_SUBTRACT},
};

// Looks in the side's own table first, then the other's, so a factor set directly still gets its
// word; e.g. sourceWord(GL_SRC_COLOR) misses sourceWords and finds "SRC_COLOR" in
// destinationWords. A value neither table holds is written as "ONE".
const char* factorWord(GLenum factor, const StateWord* own, int ownCount, const StateWord* other,
    int otherCount)
{
    const char* word = StateReader::wordFor(static_cast<int>(factor), own, ownCount);
    if (!word)
        word = StateReader::wordFor(static_cast<int>(factor), other, otherCount);
    return word ? word : "ONE";
}

const char* sourceWord(GLenum factor)
{
    return factorWord(factor, sourceWords, wordCount(sourceWords), destinationWords,
        wordCount(destinationWords));
}

const char* destinationWord(GLenum factor)
{
    return factorWord(factor, destinationWords, wordCount(destinationWords), sourceWords,
        wordCount(sourceWords));
}
}

void BlendState::apply()
{
    if (isLocked())
        return;
    if (!enabled) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // With equation 0, GL's current equation is left untouched.
    if (equation != 0 && GL_EXT_blend_minmax_Flag)
        glBlendEquationEXT(equation);
    // Without the separate-factor extension, the RGB factors are used for alpha too and srcAlpha
    // and dstAlpha are ignored.
    if (separate && GL_EXT_blend_func_separate_Flag)
        glBlendFuncSeparateEXT(srcRGB, dstRGB, srcAlpha, dstAlpha);
    else
        glBlendFunc(srcRGB, dstRGB);
    if (GL_EXT_blend_color_Flag)
        glBlendColorEXT(color[0], color[1], color[2], color[3]);
    // The pushed flag stops a second apply without a restore from pushing the lighting bit twice.
    if (!lighting && !pushed) {
        glPushAttrib(GL_LIGHTING_BIT);
        glDisable(GL_LIGHTING);
        pushed = true;
    }
}

void BlendState::restore()
{
    // What apply pushed is popped whatever the lock says now, so that a lock
    // changed between apply and restore cannot unbalance the attribute stack.
    bool pop = pushed;
    pushed = false;
    if (isLocked()) {
        if (pop)
            glPopAttrib();
        return;
    }
    if (!enabled) {
        glDisable(GL_BLEND);
        return;
    }
    // The equation goes back to additive only when this state set one.
    if (equation != 0 && GL_EXT_blend_minmax_Flag)
        glBlendEquationEXT(GL_FUNC_ADD);
    glDisable(GL_BLEND);
    if (pop)
        glPopAttrib();
}

bool BlendState::parse(std::istream& in, Shader& shader)
{
    BlendState* state = new BlendState;
    shader.addState(state);
    // The shader is flagged as blended even when the block says the state is off.
    shader.setBlended(true);
    StateReader::readBlock(in, "PARSE ERROR! Unknown Blend Token", [&](const std::string& line) {
        GLenum factor = 0;
        if (StateReader::contains(line, "Enable ")) {
            state->setEnabled(StateReader::yesNo(line));
        } else if (StateReader::contains(line, "Lighting ")) {
            state->setLighting(StateReader::yesNo(line));
        } else if (StateReader::contains(line, "Src ") || StateReader::contains(line, "Src.RGB ")) {
            // The factor changes only when readWord reports a known word; otherwise it keeps its
            // GL_ONE default.
            if (StateReader::readWord(line, sourceWords, factor))
                state->setSrc(factor);
        } else if (StateReader::contains(line, "Dst ") || StateReader::contains(line, "Dst.RGB ")) {
            if (StateReader::readWord(line, destinationWords, factor))
                state->setDst(factor);
        } else if (StateReader::contains(line, "Src.Alpha ")) {
            // The alpha lines switch to separate factors even when their word is unknown, leaving
            // that factor at GL_ONE.
            state->separate = true;
            StateReader::readWord(line, sourceWords, state->srcAlpha);
        } else if (StateReader::contains(line, "Dst.Alpha ")) {
            state->separate = true;
            StateReader::readWord(line, destinationWords, state->dstAlpha);
        } else if (StateReader::contains(line, "BlendColor ")) {
            StateReader::readFloats(line, state->color);
        } else if (StateReader::contains(line, "BlendEquation ")) {
            // An unknown word leaves 0, so the equation stays unset.
            GLenum equation = 0;
            StateReader::readWord(line, equationWords, equation);
            state->setEquation(equation);
        } else {
            return false;
        }
        return true;
    });
    return true;
}

void BlendState::write(std::ostream& out)
{
    writeBegin(out, "Blend");
    writeBool(out, "Enable", enabled);
    writeBool(out, "Lighting", lighting);
    if (separate) {
        writeField(out, "Src.RGB", sourceWord(srcRGB));
        writeField(out, "Src.Alpha", sourceWord(srcAlpha));
        writeField(out, "Dst.RGB", destinationWord(dstRGB));
        writeField(out, "Dst.Alpha", destinationWord(dstAlpha));
    } else {
        writeField(out, "Src", sourceWord(srcRGB));
        writeField(out, "Dst", destinationWord(dstRGB));
    }
    // An equation the table lacks is written as NONE, the same as an unset one.
    const char* equationWord = equation == 0 ? "NONE" : StateReader::wordFor(static_cast<int>(equation), equationWords);
    writeField(out, "BlendEquation", equationWord ? equationWord : "NONE");
    writeColor(out, "BlendColor", color);
    writeEnd(out);
}
