/*
 * Draws a volume effect as repeated shells of a linked mesh node, rendered through an ARB vertex
 * program. linkNode resolves the volume and emitter names after loading. updateSelf loads the
 * program on first need and evaluates the length, strength and density envelopes. draw passes the
 * emitter and camera positions, in the volume's local frame, as program parameters and draws the
 * mesh once per shell with a growing offset and falling alpha. write and read round-trip names,
 * shader, colour and envelope blocks.
 */
#include "sg/special/Volumizer.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "app/Extensions.h"
#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "math/Camera.h"
#include "mesh/Mesh.h"
#include "mesh/Triangle.h"
#include "render/BlendState.h"
#include "render/CameraMgr.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "sg/NodeFields.h"
#include "sg/NodeReader.h"
#include "sg/NodeShader.h"
#include "sg/mesh/EdgeMesh.h"
#include "sg/mesh/Mesh.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace SG {

namespace {

// A null node writes no line.
void writeName(std::ostream& out, int indent, const char* key, const Group* node)
{
    if (!node)
        return;
    writeIndent(out, indent);
    out << key << '"' << node->getName() << "\"\n";
}

} // namespace

Volumizer::Volumizer() : Group(NODE_VOLUMIZER)
{
    // The bounds are a fixed unit box around the origin.
    setBoundingBox(Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f));
}

Volumizer::~Volumizer()
{
    releaseShaderHandle(shader);
    delete lengthEnvelope;
    delete strengthEnvelope;
    delete densityEnvelope;
}

void Volumizer::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    Volumizer* copy = dynamic_cast<Volumizer*>(&other);
    if (!copy)
        return;
    // The program id is shared, not loaded again for the copy.
    copy->program = program;
    copy->setShader(shader);
    copy->emitterName = emitterName;
    // Both node pointers are copied as they are, so they point into the same scene.
    copy->emitter = emitter;
    copy->volumeName = volumeName;
    copy->volume = volume;
    copy->length = length;
    copy->strength = strength;
    copy->density = density;
    copy->setColor(color[0], color[1], color[2], color[3]);
    copy->setLengthEnvelope(cloneEnvelope(lengthEnvelope));
    copy->setStrengthEnvelope(cloneEnvelope(strengthEnvelope));
    copy->setDensityEnvelope(cloneEnvelope(densityEnvelope));
}

bool Volumizer::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Volumizer {\n";
    // Names that found no node are not written.
    writeName(out, indent + 1, "Emitter ", emitter);
    writeName(out, indent + 1, "Volume ", volume);
    if (Shader* s = shader.as<Shader>()) {
        writeIndent(out, indent + 1);
        out << "Shader \"" << s->getName() << "\"\n";
    }
    writeIndent(out, indent + 1);
    out << "Color " << color[0] << ' ' << color[1] << ' ' << color[2] << ' ' << color[3] << '\n';
    const struct {
        const char* key;
        const Envelope* envelope;
    } envelopes[] = {{"Length", lengthEnvelope}, {"Strength", strengthEnvelope}, {"Density", densityEnvelope}};
    for (const auto& e : envelopes)
        if (e.envelope && !writeEnvelopeBlock(out, e.key, *e.envelope, indent + 1, indent + 2))
            return false;
    return writeBodyAndClose(out, indent);
}

void Volumizer::updateSelf(float time)
{
    // The program is asked for when the id is 0 and the extension flag is set, so a 0 result is
    // asked for again on the next update.
    if (program == 0 && GL_ARB_vertex_program_Flag && ShaderMgr::instance)
        program = ShaderMgr::instance->vertexProgram(PROGRAM);
    if (lengthEnvelope)
        length = lengthEnvelope->evaluate(time);
    if (strengthEnvelope)
        strength = strengthEnvelope->evaluate(time);
    if (densityEnvelope)
        density = densityEnvelope->evaluate(time);
}

void Volumizer::draw()
{
    // The negated tests also reject NaN. A density below 1 draws no shell.
    if (!(strength > 0.0f) || !(density >= 1.0f) || !(length > 0.0f) || !volume || !emitter)
        return;
    if (!GL_ARB_vertex_program_Flag || program == 0)
        return;
    ::Mesh* mesh = meshOf(volume);
    ::Camera* camera = CameraMgr::instance ? CameraMgr::instance->current : nullptr;
    if (!mesh || !camera)
        return;
    // Both points go into the volume's local frame, the frame of the mesh vertices drawn.
    Vector3 light = volume->worldToLocal(emitter->worldPosition);
    Vector3 eye = volume->worldToLocal(camera->position);

    // Without a shader the shells are drawn in the current state.
    Shader* s = shader.as<Shader>();
    // The lock is read before the shader applies, so the end can put it back.
    bool blendLocked = BlendState::isLocked();
    if (s)
        s->apply();
    // Normals and texture set 0 only, from client arrays; a stream the mesh
    // lacks stays off.
    uint16_t flags = mesh->getFlags();
    // Every other stream is masked off for these draws, and the original flags come back after
    // disableArrays.
    mesh->setFlags(uint16_t(flags & (MESH_NORMALS | MESH_TEXCOORDS0)));
    mesh->enableArrays();
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, program);
    glMatrixMode(GL_MODELVIEW);
    glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, light.x, light.y, light.z, 1.0f);
    glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 2, eye.x, eye.y, eye.z, 1.0f);
    // Density is at most what an int holds here: the shell count.
    double shells = std::floor(double(density));
    // Example: density 3.7 gives n = 3, with f = 1/3, 2/3 and 1. The offsets are f × length, and
    // the alpha is (1 - f) × strength × color[3], so the last shell has alpha 0.
    int n = shells > 1.0e6 ? 1000000 : int(shells);
    for (int i = 1; i <= n; ++i) {
        float f = float(i) / float(n);
        float offset = f * length;
        glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, offset, offset, offset, 1.0f);
        glColor4f(color[0], color[1], color[2], (1.0f - f) * strength * color[3]);
        // The same arrays are drawn for every shell; only parameter 0 and the colour change.
        mesh->draw(false);
    }
    glMatrixMode(GL_MODELVIEW);
    mesh->disableArrays();
    mesh->setFlags(flags);
    if (s)
        s->restore();
    glDisable(GL_VERTEX_PROGRAM_ARB);
    // The blend lock as it was found.
    BlendState::setLocked(blendLocked);
}

void Volumizer::setVolume(Group* node)
{
    // A node without a mesh leaves the volume null, and draw then returns early.
    volume = meshOf(node) ? node : nullptr;
}

::Mesh* Volumizer::meshOf(Group* node)
{
    if (!node)
        return nullptr;
    // An edge mesh is recognised by its type tag before the general Mesh cast is tried.
    if (node->getNodeType() == NODE_EDGE_MESH)
        if (EdgeMesh* edges = dynamic_cast<EdgeMesh*>(node))
            return edges->getMesh();
    if (Mesh* meshNode = dynamic_cast<Mesh*>(node))
        return meshNode->getMesh();
    return nullptr;
}

void Volumizer::setShader(const Ref& handle)
{
    replaceShaderHandle(shader, handle);
}

void Volumizer::setColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void Volumizer::setLengthEnvelope(Envelope* envelope)
{
    replaceEnvelope(lengthEnvelope, envelope);
}

void Volumizer::setStrengthEnvelope(Envelope* envelope)
{
    replaceEnvelope(strengthEnvelope, envelope);
}

void Volumizer::setDensityEnvelope(Envelope* envelope)
{
    replaceEnvelope(densityEnvelope, envelope);
}

void Volumizer::linkNode(Group& node, Group& root)
{
    Volumizer* volumizer = dynamic_cast<Volumizer*>(&node);
    if (!volumizer)
        return;
    Group* found = root.find(volumizer->volumeName);
    volumizer->setVolume(found);
    // Only a name that found a node with no mesh is logged; a name that finds nothing stays
    // silent.
    if (found && !volumizer->volume && Logger::instance)
        Logger::instance->printf("Volumizer: \"%s\" is not a mesh node; nothing is drawn",
                                 volumizer->volumeName.c_str());
    // Any node type can be the emitter; an unknown name sets null.
    volumizer->setEmitter(root.find(volumizer->emitterName));
}

Group* Volumizer::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<Volumizer>();
    const EnvelopeKey<Volumizer> envelopeKeys[] = {
        {"Length {", &Volumizer::setLengthEnvelope, "unable to load volume length envelope"},
        {"Strength {", &Volumizer::setStrengthEnvelope, "unable to load volume strength envelope"},
        {"Density {", &Volumizer::setDensityEnvelope, "unable to load volume density envelop"},
    };
    std::string line;
    while (nextLine(in, line)) {
        // The group's own keys are tried before this node's keys.
        if (loader.readNodeToken(node.get(), line, in))
            continue;
        if (ScriptReader::contains(line, "Emitter ")) {
            node->setEmitterName(ScriptReader::quoted(line));
        } else if (ScriptReader::contains(line, "Volume ")) {
            node->setVolumeName(ScriptReader::quoted(line));
        } else if (ScriptReader::contains(line, "Shader ")) {
            node->setShader(requireShader(ScriptReader::quoted(line), "unable to find shader: "));
        } else if (ScriptReader::contains(line, "Color ")) {
            readKeyFloats(line, node->color, 4);
        } else if (!readEnvelopeKey(*node, envelopeKeys, line, in)) {
            // A line that no key claims drops the node unless it holds "}", which ends the block.
            if (!ScriptReader::contains(line, "}")) {
                loader.dropNode(node.release());
                return nullptr;
            }
            break;
        }
    }
    // The tick comes only after the block has read to its end.
    loader.progressTick();
    return node.release();
}

} // namespace SG
