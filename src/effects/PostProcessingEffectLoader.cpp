/*
 * Turns the lines of a PostProcessing block into a PostProcessingEffect. Image keys go first to
 * the base loader. A Program line is resolved to a fragment program id through ShaderMgr when one
 * exists, and a Shader line to a shader handle. Each Param block is read by parseParam into one
 * parameter record, built from an index, up to four constant values and up to four envelopes. A
 * line none of these accept returns false.
 */
#include "effects/PostProcessingEffectLoader.h"

#include "anim/Envelope.h"
#include "effects/EffectFields.h"
#include "effects/PostProcessingEffect.h"
#include "render/ShaderMgr.h"

#include <cstdio>

namespace {
// The order matches the four values of a parameter, so a ValueB block fills track 1.
const char* const valueKeys[4] = {"ValueA {", "ValueB {", "ValueC {", "ValueD {"};
}

Effect* PostProcessingEffectLoader::create()
{
    return new PostProcessingEffect;
}

bool PostProcessingEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (ImageEffectLoader::onToken(line, in, effect))
        return true;
    PostProcessingEffect* post = static_cast<PostProcessingEffect*>(effect);
    if (contains(line, "Program ")) {
        std::string programName = quoted(line);
        // Without a ShaderMgr the id is 0, the same as a program that was not found; the name is
        // kept either way so it can be written back.
        unsigned id = ShaderMgr::instance ? ShaderMgr::instance->fragmentProgram(programName) : 0;
        post->setProgram(programName, id);
        return true;
    }
    if (contains(line, "Shader ")) {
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
    int index = -1;
    float values[4] = {0, 0, 0, 0};
    Envelope* tracks[4] = {nullptr, nullptr, nullptr, nullptr};
    bool ok = true;
    while (ok && !in.fail() && !in.bad()) {
        std::string line = readLine(in);
        // Running out of input ends the block like a closing brace, and the record is still added
        // below.
        if (line.empty() && in.eof())
            break;
        if (contains(line, "}"))
            break;
        if (contains(line, "Index ")) {
            int value;
            if (std::sscanf(line.c_str(), "%*s %d", &value) == 1)
                index = value;
            continue;
        }
        if (contains(line, "Values ")) {
            float r[4];
            // A short line only overwrites the first n values; for example "Values 1 2" leaves
            // values[2] and values[3] at 0.
            int n = std::sscanf(line.c_str(), "%*s %f %f %f %f", &r[0], &r[1], &r[2], &r[3]);
            for (int i = 0; i < n; ++i)
                values[i] = r[i];
            continue;
        }
        int key = -1;
        for (int k = 0; k < 4 && key < 0; ++k)
            if (contains(line, valueKeys[k]))
                key = k;
        // Any other line ends the block with failure, and the envelopes already read are deleted
        // below.
        if (key < 0) {
            ok = false;
            break;
        }
        Envelope* envelope = readTrack(in);
        if (!envelope) {
            ok = false;
            break;
        }
        // A repeated ValueA block replaces the earlier envelope rather than leaking it.
        delete tracks[key];
        tracks[key] = envelope;
    }
    if (!ok) {
        for (Envelope* envelope : tracks)
            delete envelope;
        return false;
    }
    // Once any envelope is present, the constant values are dropped, even for channels without an
    // envelope; index stays -1 when no Index line was read.
    if (tracks[0] || tracks[1] || tracks[2] || tracks[3])
        effect->addParamTracks(index, tracks[0], tracks[1], tracks[2], tracks[3]);
    else
        effect->addParamValues(index, values[0], values[1], values[2], values[3]);
    return true;
}
