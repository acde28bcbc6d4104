/*
 * Keeps the shaders in a list with a name index beside it, and keeps the vertex and fragment
 * program texts in two program lists that are compiled only when first asked for. addShader takes
 * one reference and links the shader into both list and index. releaseShader and removeShader drop
 * references and go through unlink, which keeps list and index in step. compile stores each
 * program's id and failure in its ProgramSource, so a text is uploaded at most once. clear deletes
 * every shader whatever its count, and deletes the programs only of the extensions whose flags are
 * set.
 */
#include "render/ShaderMgr.h"

#include "app/Extensions.h"
#include "platform/MessageBox.h"
#include "render/AlphaState.h"
#include "render/BlendState.h"
#include "render/CullState.h"
#include "render/FogState.h"
#include "render/FragmentProgramState.h"
#include "render/LogicOpState.h"
#include "render/MaterialState.h"
#include "render/PolygonState.h"
#include "render/Shader.h"
#include "render/StencilState.h"
#include "render/TextureState.h"
#include "render/VertexProgramState.h"
#include "render/ZBufferState.h"

namespace {
// The driver's complaint about a program text, in a box without owner.
void showProgramError(const char* text, const char* caption)
{
    // A null driver string becomes an empty text, so the box always gets a valid string.
    platform::messageBox(nullptr, text ? text : "", caption, platform::MessageIcon::None);
}

// Compiles once; a failed text shows one box and stays failed.
unsigned compile(ProgramSource& program, GLenum target, bool enableAround, const char* caption)
{
    // A nonzero id means this text was compiled or tried before. The call returns the same id
    // again, or 0 at once when the first try failed, so the error box shows once per text.
    if (program.id != 0)
        return program.failed ? 0 : program.id;
    // Clears any error left pending by earlier GL calls, so the check after the upload sees only
    // this compile's error.
    glGetError();
    glGenProgramsARB(1, &program.id);
    glBindProgramARB(target, program.id);
    // Callers pass true for the vertex target and false for the fragment target. Only the vertex
    // target is enabled around the upload, and it is disabled again right after.
    if (enableAround)
        glEnable(target);
    glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(program.source.size()),
        program.source.c_str());
    if (enableAround)
        glDisable(target);
    // On failure the generated id stays in the source, and failed is set, so later requests return
    // 0 without a new upload.
    if (glGetError() != GL_NO_ERROR) {
        program.failed = true;
        showProgramError(reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB)), caption);
        return 0;
    }
    return program.id;
}

// Empties the list front to back, deleting each stored id, including the id of a text whose
// compile failed.
void deletePrograms(ProgramList& programs)
{
    while (!programs.empty()) {
        const ProgramSource program = programs.popFront();
        glDeleteProgramsARB(1, &program.id);
    }
}
}

ShaderMgr::ShaderMgr() : Singleton(this) {}

ShaderMgr::~ShaderMgr()
{
    // clear runs only when something is held. The two list clears follow in any case, which drops
    // program texts that clear leaves behind when an extension flag is off.
    if (shaders.count || !vertexPrograms.empty() || !fragmentPrograms.empty())
        clear();
    vertexPrograms.clear();
    fragmentPrograms.clear();
    shaders.freeNodes();
}

bool ShaderMgr::addShader(Shader* shader)
{
    if (!shader)
        return false;
    // The registry's own reference; releaseShader deletes the shader once the count is back to
    // this one.
    shader->addRef();
    // The node that pushBack returns is the one the index stores, so unlink can remove the same
    // node from both.
    index.add(shaders.pushBack(shader));
    return true;
}

Ref ShaderMgr::findShader(const std::string& name)
{
    ListNode* node = index.firstNamed(name);
    return node ? Ref(static_cast<Shader*>(node->value)) : Ref();
}

void ShaderMgr::unlink(ListNode* node)
{
    // The node leaves the index before the list erases it, so the index never keeps a node the
    // list has dropped.
    index.remove(node);
    shaders.erase(node);
}

bool ShaderMgr::releaseShader(Ref& handle)
{
    if (!handle)
        return false;
    Shader* shader = static_cast<Shader*>(handle.get());
    // The caller's handle is dropped first, so a refCount of 1 means only the registry's reference
    // from addShader is left.
    handle.reset();
    if (shader->refCount == 1) {
        // The very shader given back, not the first one of its name.
        ListNode* node = index.firstOf(shader);
        // A shader that was never added has no node and is left alone; true is still returned for
        // any non-null handle.
        if (node) {
            shader->release();
            unlink(node);
            delete shader;
        }
    }
    return true;
}

Shader* ShaderMgr::removeShader(const std::string& name)
{
    ListNode* node = index.firstNamed(name);
    if (!node)
        return nullptr;
    Shader* shader = static_cast<Shader*>(node->value);
    // Drops the registry's reference. A shader still held elsewhere stays linked and is returned
    // all the same.
    shader->release();
    if (shader->refCount == 0)
        unlink(node);
    return shader;
}

unsigned ShaderMgr::vertexProgram(const std::string& name)
{
    // Without the extension, 0 is returned before the list is searched.
    if (!GL_ARB_vertex_program_Flag)
        return 0;
    ProgramSource* program = vertexPrograms.find(name);
    return program ? compile(*program, GL_VERTEX_PROGRAM_ARB, true, "VERTEX PROGRAM") : 0;
}

unsigned ShaderMgr::fragmentProgram(const std::string& name)
{
    if (!GL_ARB_fragment_program_Flag)
        return 0;
    ProgramSource* program = fragmentPrograms.find(name);
    return program ? compile(*program, GL_FRAGMENT_PROGRAM_ARB, false, "FRAGMENT PROGRAM") : 0;
}

bool ShaderMgr::addVertexProgram(const std::string& name, const std::string& text)
{
    if (!GL_ARB_vertex_program_Flag || name.empty())
        return false;
    // For a name already held, the new text is dropped and the held text is compiled now. For
    // example, a second add of "x" returns false, and "x" keeps its first text.
    if (vertexPrograms.find(name)) {
        vertexProgram(name);
        return false;
    }
    // An id of 0 with failed false marks a text not yet compiled, so compile runs on the first
    // request.
    vertexPrograms.pushBack(ProgramSource{name, text, 0, false});
    return true;
}

bool ShaderMgr::addFragmentProgram(const std::string& name, const std::string& text)
{
    if (!GL_ARB_fragment_program_Flag || name.empty())
        return false;
    if (fragmentPrograms.find(name)) {
        fragmentProgram(name);
        return false;
    }
    fragmentPrograms.pushBack(ProgramSource{name, text, 0, false});
    return true;
}

void ShaderMgr::clear()
{
    // Always takes the current first node, because unlink removes it from the list. Each shader is
    // released and deleted whatever other handles still hold it.
    while (shaders.first) {
        Shader* shader = static_cast<Shader*>(shaders.first->value);
        unlink(shaders.first);
        shader->release();
        delete shader;
    }
    // With a flag off, that list keeps its texts and ids; the destructor clears them.
    if (GL_ARB_fragment_program_Flag)
        deletePrograms(fragmentPrograms);
    if (GL_ARB_vertex_program_Flag)
        deletePrograms(vertexPrograms);
}

// The locks are per kind and shared by every state of that kind, so this re-enables apply and
// restore for all of them.
void ShaderMgr::resetStateLocks()
{
    AlphaState::setLocked(false);
    BlendState::setLocked(false);
    CullState::setLocked(false);
    FogState::setLocked(false);
    TextureState::setLocked(false);
    StencilState::setLocked(false);
    ZBufferState::setLocked(false);
    VertexProgramState::setLocked(false);
    FragmentProgramState::setLocked(false);
    MaterialState::setLocked(false);
    PolygonState::setLocked(false);
    LogicOpState::setLocked(false);
}
