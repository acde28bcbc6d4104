/*
 * Binds an ARB vertex or fragment program around drawing. apply enables the target and binds the
 * program, and restore disables the target. Both act only when the state is enabled, has a nonzero
 * program, the extension flag is set and the kind is unlocked. The flag is held by reference, so
 * its value at draw time is what counts.
 */
#include "render/ProgramState.h"

#include "app/Extensions.h"
#include "render/ShaderMgr.h"
#include "render/StateReader.h"

ProgramState::ProgramState(int kind, unsigned glTarget, const unsigned char& flag)
    : RenderState(kind)
    , glTarget(glTarget)
    , flag(flag)
{
}

bool ProgramState::active() const
{
    return enabled && program != 0 && flag && !kindLocked(kind);
}

void ProgramState::apply()
{
    if (!active())
        return;
    glEnable(glTarget);
    glBindProgramARB(glTarget, program);
}

void ProgramState::restore()
{
    if (!active())
        return;
    glDisable(glTarget);
}

void ProgramState::write(std::ostream&)
{
}

bool ProgramState::parseInto(std::istream& in, ProgramState* state, ProgramLookup lookup, const char* unknownToken)
{
    StateReader::readBlock(in, unknownToken, [&](const std::string& line) {
        if (StateReader::contains(line, "Enable "))
            state->enabled = StateReader::yesNo(line);
        else if (StateReader::contains(line, "Name "))
            state->program = ShaderMgr::instance ? (ShaderMgr::instance->*lookup)(StateReader::quoted(line)) : 0;
        else
            return false;
        return true;
    });
    return true;
}
