/*
 * Looks a shader up by name in the shader manager and throws when it is not there.
 */
#include "sg/NodeShader.h"

#include "render/ShaderMgr.h"

#include <stdexcept>

namespace SG {

Ref requireShader(const std::string& name, const char* message)
{
    // Without a shader manager, every name counts as unknown and throws.
    Ref found = ShaderMgr::instance ? ShaderMgr::instance->findShader(name) : Ref();
    if (!found)
        throw std::runtime_error(message + name);
    return found;
}

} // namespace SG
