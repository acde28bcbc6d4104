#pragma once

#include "core/List.h"
#include "core/Singleton.h"
#include "render/ProgramList.h"
#include "render/Ref.h"
#include "render/ShaderIndex.h"

#include <string>

class Shader;

// The registry of named shaders (counted handles; a shader is deleted when
// its last user gives it back, or at clear) and of named ARB vertex and
// fragment program texts.
class ShaderMgr : public Singleton<ShaderMgr> {
public:
    ShaderMgr();
    ~ShaderMgr() override;

    // Takes one reference; a second shader of a name already held is accepted.
    bool addShader(Shader* shader);
    // The first shader of this exact name, or the null handle.
    Ref findShader(const std::string& name);
    // Gives a handle back; deletes the shader when only the registry holds it.
    bool releaseShader(Ref& handle);
    // Drops one reference of the first shader of this name and unlinks it
    // when none is left; the caller then owns it.
    Shader* removeShader(const std::string& name);

    // The OpenGL program, compiled on the first request; 0 when the
    // extension is missing, no program has this name or it failed to compile.
    unsigned vertexProgram(const std::string& name);
    unsigned fragmentProgram(const std::string& name);
    // False without the extension, for an empty name or a name already held
    // (the first text stays; it is compiled now if it was not yet).
    bool addVertexProgram(const std::string& name, const std::string& text);
    bool addFragmentProgram(const std::string& name, const std::string& text);

    // Deletes every shader whatever its count, and every program.
    void clear();
    // Clears the locks of the twelve render-state kinds.
    static void resetStateLocks();

    int shaderCount() const { return shaders.count; }

    List shaders;
    ProgramList vertexPrograms;
    ProgramList fragmentPrograms;

    // The shaders' index, for a look at how their names spread.
    const ShaderIndex& shaderIndex() const { return index; }

private:
    void unlink(ListNode* node);

    ShaderIndex index;
};
