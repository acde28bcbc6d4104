/*
 * Applies a shader's render states before drawing and restores them after it, so apply and restore
 * must come in pairs. With lighting off, apply pushes the lighting attributes and disables
 * lighting, and restore pops them after the states are restored. setName tells the index that
 * lists the shader about the change, so lookups by name follow it.
 */
#include "render/Shader.h"

#include "render/RenderState.h"
#include "render/ShaderIndex.h"

#include <GL/gl.h>

Shader::Shader() = default;

Shader::~Shader()
{
    for (ListNode* node = states.first; node; node = node->next)
        delete static_cast<RenderState*>(node->value);
    states.freeNodes();
}

void Shader::setName(const std::string& n)
{
    if (!index) {
        name = n;
        return;
    }
    // The old name is kept for the index, which finds the shader's listings in the chain filed
    // under it; the new name must already be set, since the index refiles them under getName().
    std::string oldName = std::move(name);
    name = n;
    index->renamed(this, oldName);
}

void Shader::addState(RenderState* state)
{
    if (state)
        states.pushBack(state);
}

void Shader::apply()
{
    if (!lighting) {
        glPushAttrib(GL_LIGHTING_BIT);
        glDisable(GL_LIGHTING);
    }
    for (ListNode* node = states.first; node; node = node->next)
        static_cast<RenderState*>(node->value)->apply();
}

void Shader::restore()
{
    for (ListNode* node = states.first; node; node = node->next)
        static_cast<RenderState*>(node->value)->restore();
    if (!lighting)
        glPopAttrib();
}
