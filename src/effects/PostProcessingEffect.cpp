/*
 * Extends the image effect with an ARB fragment program, an optional shader and a chain of
 * four-component parameters, and reads and writes its "PostProcessing {" block. The loader
 * resolves the program and shader names through ShaderMgr. It turns each Param block into a chain
 * entry that holds either fixed values or envelopes. update evaluates those envelopes before the
 * image's own update. render binds the program, uploads the valid parameters, then draws the image
 * between the shader's apply and restore calls.
 */
#include "effects/PostProcessingEffect.h"

#include "anim/Envelope.h"
#include "app/Extensions.h"
#include "core/LineScan.h"
#include "core/LinkedChain.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectType.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

#include <cstdio>

namespace {
// The keys of a parameter's value envelopes ("ValueA {" ...), read and written.
const char* const valueKeys[4] = {"ValueA", "ValueB", "ValueC", "ValueD"};
}

PostProcessingEffect::PostProcessingEffect() : ImageEffect(EFFECT_POST_PROCESSING) {}

PostProcessingEffect::~PostProcessingEffect()
{
    // A non-empty chain is freed here, and the shader is handed back to ShaderMgr.
    if (count > 0)
        PostProcessingEffect::release();
    shader.reset();
}

void PostProcessingEffect::setProgram(const std::string& name, unsigned id)
{
    programName = name;
    program = id;
    // A new program name gets a fresh missing-program message in render.
    reportedProgram = false;
}

void PostProcessingEffect::setShader(const Ref& handle)
{
    if (handle)
        shader = handle;
}

void PostProcessingEffect::append(PostProcessingParam* param)
{
    // Links the entry after last through its previous and next members; from here on the effect
    // owns it.
    appendToChain(first, last, count, param, &PostProcessingParam::previous, &PostProcessingParam::next);
}

void PostProcessingEffect::addParamTracks(int index, Envelope* a, Envelope* b, Envelope* c, Envelope* d)
{
    // The effect takes ownership of the four envelopes, and any of them may be null. update fills
    // only the components whose envelope is non-null.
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
    // Walks back from last, deleting each entry together with its envelopes, then clears the head
    // and the count.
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
    // Components without an envelope keep their stored values.
    for (PostProcessingParam* param = first; param; param = param->next)
        for (int k = 0; k < 4; ++k)
            if (param->valueTracks[k])
                param->values[k] = param->valueTracks[k]->evaluate(time);
    ImageEffect::update(time);
}

void PostProcessingEffect::render()
{
    // Without the fragment program extension nothing is drawn, not even the image.
    if (!GL_ARB_fragment_program_Flag)
        return;
    // Without a program the rectangle is drawn plain: binding 0 with the
    // target enabled would raise an error every frame.
    if (program) {
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
        // The limit is queried once, on the first render that has a program, and then kept.
        if (maxLocalParameters < 0) {
            GLint most = 0;
            glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, &most);
            maxLocalParameters = most;
        }
        for (PostProcessingParam* param = first; param; param = param->next) {
            // A Param block without Index leaves the index at -1, and such an entry is skipped.
            // Each kind of error is logged once per effect.
            if (param->index < 0) {
                if (!reportedIndex && Logger::instance)
                    Logger::instance->printf("ERROR! PostProcessingEffect \"%s\" parameter without index", name.c_str());
                reportedIndex = true;
                continue;
            }
            // The driver refuses an index past the program's local parameters.
            if (param->index >= maxLocalParameters) {
                if (!reportedRange && Logger::instance)
                    Logger::instance->printf("ERROR! PostProcessingEffect \"%s\" parameter index %d out of range",
                        name.c_str(), param->index);
                reportedRange = true;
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
    // The shader wraps only the image draw, while the program stays enabled until after the draw.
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
    // The image fields come right after the common ones, so the image loader, which the reader
    // runs first, can read them back.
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
    // Each param is written with its Values line and its envelopes. When read back, any envelope
    // makes the Values line unused.
    for (const PostProcessingParam* param = first; param; param = param->next) {
        writeIndent(out, indent + 1);
        out << "Param {\n";
        writeIndent(out, indent + 2);
        out << "Index\t" << param->index << "\n";
        writeIndent(out, indent + 2);
        out << "Values\t" << param->values[0] << " " << param->values[1] << " " << param->values[2] << " "
            << param->values[3] << "\n";
        for (int k = 0; k < 4; ++k)
            if (!writeTrack(out, indent + 1, valueKeys[k], param->valueTracks[k]))
                return false;
        writeIndent(out, indent + 1);
        out << "}\n";
    }
    writeIndent(out, indent);
    out << "}\n";
    return true;
}

Effect* PostProcessingEffectLoader::create()
{
    return new PostProcessingEffect;
}

bool PostProcessingEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    // Image keys are tried first. A line they refuse falls through to the program, shader and
    // param keys.
    if (ImageEffectLoader::onToken(line, in, effect))
        return true;
    PostProcessingEffect* post = static_cast<PostProcessingEffect*>(effect);
    if (contains(line, "Program ")) {
        std::string programName = quoted(line);
        // With no ShaderMgr the id is 0. render treats that as having no program and logs it once.
        unsigned id = ShaderMgr::instance ? ShaderMgr::instance->fragmentProgram(programName) : 0;
        post->setProgram(programName, id);
        return true;
    }
    if (contains(line, "Shader ")) {
        // setShader ignores a null result, so an unknown shader name keeps the previous shader.
        if (ShaderMgr::instance)
            post->setShader(ShaderMgr::instance->findShader(quoted(line)));
        return true;
    }
    if (contains(line, "Param {"))
        return parseParam(in, post);
    return false;
}

bool PostProcessingEffectLoader::parseParam(std::istream& in, PostProcessingEffect* effect)
{
    // -1 marks a missing Index; render later skips that entry with a message.
    int index = -1;
    float values[4] = {0, 0, 0, 0};
    Envelope* tracks[4] = {nullptr, nullptr, nullptr, nullptr};
    bool ok = true;
    while (ok && !in.fail() && !in.bad()) {
        std::string line = readLine(in);
        if (line.empty() && in.eof())
            break;
        // Any line that contains a closing brace ends the block. An empty line read at end of
        // stream ends it too.
        if (contains(line, "}"))
            break;
        if (contains(line, "Index ")) {
            int value;
            if (scanLine(line, "%*s %d", &value) == 1)
                index = value;
            continue;
        }
        if (contains(line, "Values ")) {
            float r[4];
            int n = scanLine(line, "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
            for (int i = 0; i < n; ++i)
                values[i] = r[i];
            continue;
        }
        // A line that is not Index, Values or a value-envelope key fails the whole block.
        int key = -1;
        for (int k = 0; k < 4 && key < 0; ++k)
            if (contains(line, std::string(valueKeys[k]) + " {"))
                key = k;
        if (key < 0) {
            ok = false;
            break;
        }
        Envelope* envelope = readTrack(in);
        if (!envelope) {
            ok = false;
            break;
        }
        // A repeated key frees the earlier envelope and replaces it.
        delete tracks[key];
        tracks[key] = envelope;
    }
    if (!ok) {
        // On failure, every envelope gathered so far is freed and no entry is added.
        for (Envelope* envelope : tracks)
            delete envelope;
        return false;
    }
    // Any envelope makes an envelope entry, and the Values line is dropped. Otherwise the values
    // are fixed: "Values 1 2" gives 1, 2, 0, 0.
    if (tracks[0] || tracks[1] || tracks[2] || tracks[3])
        effect->addParamTracks(index, tracks[0], tracks[1], tracks[2], tracks[3]);
    else
        effect->addParamValues(index, values[0], values[1], values[2], values[3]);
    return true;
}
