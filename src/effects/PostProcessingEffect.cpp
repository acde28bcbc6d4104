#include "effects/PostProcessingEffect.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "effects/EffectType.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

namespace {
const char* const valueKeys[4] = {"ValueA", "ValueB", "ValueC", "ValueD"};
}

PostProcessingEffect::PostProcessingEffect() : ImageEffect(EFFECT_POST_PROCESSING) {}

PostProcessingEffect::~PostProcessingEffect()
{
    if (count > 0)
        PostProcessingEffect::release();
    shader.reset();
}

void PostProcessingEffect::setProgram(const std::string& name, unsigned id)
{
    programName = name;
    program = id;
    reportedProgram = false;
}

void PostProcessingEffect::setShader(const Ref& handle)
{
    if (handle)
        shader = handle;
}

void PostProcessingEffect::append(PostProcessingParam* param)
{
    param->previous = last;
    if (last)
        last->next = param;
    else
        first = param;
    last = param;
    ++count;
}

void PostProcessingEffect::addParamTracks(int index, Envelope* a, Envelope* b, Envelope* c, Envelope* d)
{
    PostProcessingParam* param = new PostProcessingParam;
    param->index = index;
    param->valueTracks[0] = a;
    param->valueTracks[1] = b;
    param->valueTracks[2] = c;
    param->valueTracks[3] = d;
    append(param);
}

void PostProcessingEffect::addParamValues(int index, float x, float y, float z, float w)
{
    PostProcessingParam* param = new PostProcessingParam;
    param->index = index;
    param->values[0] = x;
    param->values[1] = y;
    param->values[2] = z;
    param->values[3] = w;
    append(param);
}

void PostProcessingEffect::removeParams()
{
    while (last) {
        PostProcessingParam* param = last;
        last = param->previous;
        for (Envelope* envelope : param->valueTracks)
            delete envelope;
        delete param;
        --count;
    }
    first = nullptr;
    count = 0;
}

bool PostProcessingEffect::release()
{
    ImageEffect::release();
    if (shader && ShaderMgr::instance)
        ShaderMgr::instance->releaseShader(shader);
    removeParams();
    return true;
}

void PostProcessingEffect::update(float time)
{
    for (PostProcessingParam* param = first; param; param = param->next)
        for (int k = 0; k < 4; ++k)
            if (param->valueTracks[k])
                param->values[k] = param->valueTracks[k]->evaluate(time);
    ImageEffect::update(time);
}

void PostProcessingEffect::render()
{
    if (!GL_ARB_fragment_program_Flag)
        return;
    // Without a program the rectangle is drawn plain: binding 0 with the
    // target enabled would raise an error every frame.
    if (program) {
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
        for (PostProcessingParam* param = first; param; param = param->next) {
            if (param->index < 0) {
                if (!reportedIndex && Logger::instance)
                    Logger::instance->printf("ERROR! PostProcessingEffect \"%s\" parameter without index", name.c_str());
                reportedIndex = true;
                continue;
            }
            glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, param->index, param->values[0], param->values[1],
                param->values[2], param->values[3]);
        }
    } else {
        if (!reportedProgram && Logger::instance)
            Logger::instance->printf("ERROR! PostProcessingEffect \"%s\" has no program \"%s\"", name.c_str(),
                programName.c_str());
        reportedProgram = true;
    }
    Shader* held = static_cast<Shader*>(shader.get());
    if (held)
        held->apply();
    ImageEffect::render();
    if (held)
        held->restore();
    if (program)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

bool PostProcessingEffect::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "PostProcessing {\n";
    if (!Effect::write(out, indent) || !writeFields(out, indent))
        return false;
    // The name, which is what the reader asks ShaderMgr for.
    if (!programName.empty()) {
        writeIndent(out, indent + 1);
        out << "Program\t\"" << programName << "\"\n";
    }
    if (const Shader* held = static_cast<const Shader*>(shader.get())) {
        writeIndent(out, indent + 1);
        out << "Shader\t\"" << held->getName() << "\"\n";
    }
    for (const PostProcessingParam* param = first; param; param = param->next) {
        writeIndent(out, indent + 1);
        out << "Param {\n";
        writeIndent(out, indent + 2);
        out << "Index\t" << param->index << "\n";
        writeIndent(out, indent + 2);
        out << "Values\t" << param->values[0] << " " << param->values[1] << " " << param->values[2] << " "
            << param->values[3] << "\n";
        for (int k = 0; k < 4; ++k) {
            if (!param->valueTracks[k])
                continue;
            writeIndent(out, indent + 2);
            out << valueKeys[k] << " {\n";
            if (!param->valueTracks[k]->write(out, indent + 3))
                return false;
            writeIndent(out, indent + 2);
            out << "}\n";
        }
        writeIndent(out, indent + 1);
        out << "}\n";
    }
    writeIndent(out, indent);
    out << "}\n";
    return true;
}
