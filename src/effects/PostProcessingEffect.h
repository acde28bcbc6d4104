#pragma once

#include "effects/ImageEffect.h"

#include <string>

class Envelope;

// One local parameter of the program: an index, four values and an optional
// envelope for each value.
struct PostProcessingParam {
    int index = -1;
    Envelope* valueTracks[4] = {nullptr, nullptr, nullptr, nullptr};
    float values[4] = {0, 0, 0, 0};
    PostProcessingParam* previous = nullptr;
    PostProcessingParam* next = nullptr;
};

// The image rectangle drawn through an ARB fragment program whose local
// parameters are animated by envelopes.
class PostProcessingEffect : public ImageEffect {
public:
    PostProcessingEffect();
    ~PostProcessingEffect() override;

    bool write(std::ostream& out, int indent) const override;
    bool release() override;
    void update(float time) override;
    void render() override;

    // The name the program was asked for, written back by the writer, and
    // the program ShaderMgr gave for it (0 when missing).
    void setProgram(const std::string& name, unsigned id);
    const std::string& getProgramName() const { return programName; }
    unsigned getProgram() const { return program; }
    void setShader(const Ref& handle);
    const Ref& getShader() const { return shader; }

    // Appends a record; takes ownership of the envelopes (null when absent).
    void addParamTracks(int index, Envelope* a, Envelope* b, Envelope* c, Envelope* d);
    void addParamValues(int index, float x, float y, float z, float w);
    const PostProcessingParam* firstParam() const { return first; }
    int paramCount() const { return count; }

private:
    void append(PostProcessingParam* param);
    void removeParams();

    PostProcessingParam* first = nullptr;
    PostProcessingParam* last = nullptr;
    int count = 0;
    std::string programName;
    unsigned program = 0;
    Ref shader;
    // A missing program or a parameter without index is reported once.
    bool reportedProgram = false;
    bool reportedIndex = false;
    bool reportedRange = false;
    // GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, asked once on the first draw.
    int maxLocalParameters = -1;
};

// Reads "PostProcessing {" blocks: the image keys, then the program, the
// shader and "Param {" blocks. An unknown line is refused without a message.
class PostProcessingEffectLoader : public ImageEffectLoader {
public:
    PostProcessingEffectLoader() : ImageEffectLoader("PostProcessing") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;

private:
    bool parseParam(std::istream& in, class PostProcessingEffect* effect);
};
