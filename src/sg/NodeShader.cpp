#include "sg/NodeShader.h"

#include "render/ShaderMgr.h"

#include <stdexcept>

namespace SG {

void setNodeShader(Ref& slot, const Ref& handle)
{
    if (handle == slot)
        return;
    Ref previous = slot;
    slot = handle;
    if (previous && ShaderMgr::instance)
        ShaderMgr::instance->releaseShader(previous);
}

void giveBackNodeShader(Ref& slot)
{
    if (slot && ShaderMgr::instance)
        ShaderMgr::instance->releaseShader(slot);
    slot.reset();
}

Ref requireShader(const std::string& name, const char* message)
{
    Ref found = ShaderMgr::instance ? ShaderMgr::instance->findShader(name) : Ref();
    if (!found)
        throw std::runtime_error(message + name);
    return found;
}

} // namespace SG
