#include "mesh/ShaderByName.h"

#include "render/Shader.h"
#include "render/ShaderMgr.h"

// Without a registry the result is an empty Ref and `made` stays false.
Ref findOrAddShader(const std::string& name, bool* made)
{
    if (made)
        *made = false;
    if (!ShaderMgr::instance)
        return Ref();
    Ref found = ShaderMgr::instance->findShader(name);
    // An existing shader is returned as found and is never recreated.
    if (found)
        return found;
    Shader* shader = new Shader;
    shader->setName(name);
    ShaderMgr::instance->addShader(shader);
    if (made)
        *made = true;
    return Ref(shader);
}
