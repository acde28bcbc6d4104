/*
 * Binds an image from the registry on a texture unit and builds that unit's texture matrix from
 * envelopes. parse reads a "Texture {" block: Image lines fetch the image from ImageMgr, TexUnit
 * lines pick the unit, and each envelope keyword reads an envelope that setEnvelope stores,
 * setting the group bit that apply tests. apply evaluates the envelopes at ImageMgr's currentTime
 * and multiplies translation, rotation and scale into GL_TEXTURE. restore unbinds the image and
 * resets the matrix.
 */
#include "render/TextureState.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/Shader.h"
#include "render/StateReader.h"

#include <stdexcept>

namespace {
struct EnvelopeKeyword {
    const char* keyword;
    // The older spelling of the same key, or null.
    const char* alias;
    const char* name;
    int bit;
};

// Indexed by TextureState::EnvelopeIndex.
const EnvelopeKeyword envelopeKeywords[TextureState::ENVELOPE_COUNT] = {
    {"TranslateS {", "CoordU {", "TranslateS", TextureState::TRANSLATION_BIT},
    {"TranslateT {", "CoordV {", "TranslateT", TextureState::TRANSLATION_BIT},
    {"TranslateR {", nullptr, "TranslateR", TextureState::TRANSLATION_BIT},
    {"TranslateQ {", nullptr, "TranslateQ", TextureState::TRANSLATION_BIT},
    {"RotateH {", "CoordR {", "RotateH", TextureState::ROTATION_BIT},
    {"RotateP {", nullptr, "RotateP", TextureState::ROTATION_BIT},
    {"RotateB {", nullptr, "RotateB", TextureState::ROTATION_BIT},
    {"ScaleS {", nullptr, "ScaleS", TextureState::SCALE_BIT},
    {"ScaleT {", nullptr, "ScaleT", TextureState::SCALE_BIT},
    {"ScaleR {", nullptr, "ScaleR", TextureState::SCALE_BIT},
    {"ScaleQ {", nullptr, "ScaleQ", TextureState::SCALE_BIT},
};

const StateWord unitWords[] = {
    {"UNIT0", GL_TEXTURE0_ARB},
    {"UNIT1", GL_TEXTURE1_ARB},
    {"UNIT2", GL_TEXTURE2_ARB},
    {"UNIT3", GL_TEXTURE3_ARB},
    {"UNIT4", GL_TEXTURE4_ARB},
    {"UNIT5", GL_TEXTURE5_ARB},
    {"UNIT6", GL_TEXTURE6_ARB},
    {"UNIT7", GL_TEXTURE7_ARB},
};

// glRotatef takes degrees, while the rotation envelopes hold radians.
const float DEGREES_PER_RADIAN = 57.29578f;

int envelopeKeyword(const std::string& line)
{
    for (int i = 0; i < TextureState::ENVELOPE_COUNT; ++i) {
        const EnvelopeKeyword& key = envelopeKeywords[i];
        // Scans in index order and returns the first entry whose keyword or alias the line
        // contains; -1 when none matches.
        if (StateReader::contains(line, key.keyword) || (key.alias && StateReader::contains(line, key.alias)))
            return i;
    }
    return -1;
}
}

TextureState::~TextureState()
{
    releaseImage();
    for (Envelope*& envelope : envelopes) {
        delete envelope;
        envelope = nullptr;
    }
}

void TextureState::releaseImage()
{
    // The image goes back to ImageMgr only when the registry exists; the local handle is reset in
    // either case.
    if (image && ImageMgr::instance)
        ImageMgr::instance->releaseImage(image);
    image.reset();
}

void TextureState::setImage(const Ref& handle)
{
    // The handle is copied first, so a call with the state's own image still has a valid handle
    // after releaseImage resets it.
    Ref held = handle;
    releaseImage();
    image = held;
}

void TextureState::setEnvelope(int index, Envelope* envelope)
{
    // An index out of range is ignored, and the envelope is then not taken.
    if (index < 0 || index >= ENVELOPE_COUNT)
        return;
    delete envelopes[index];
    envelopes[index] = envelope;
    // The bit is only ever set, never cleared. A group whose envelope is later set to null keeps
    // its bit and uses the fallback values.
    if (envelope)
        matrixFlags |= envelopeKeywords[index].bit;
}

void TextureState::apply()
{
    if (isLocked())
        return;
    if (image)
        static_cast<Image*>(image.get())->bind(unit);
    // With no envelope ever set, the texture matrix is not touched.
    if (matrixFlags == 0)
        return;

    float t = ImageMgr::instance ? ImageMgr::instance->currentTime : 0.0f;
    float value[ENVELOPE_COUNT];
    for (int i = 0; i < ENVELOPE_COUNT; ++i) {
        // Missing scale envelopes count as 1 and all others as 0. For example, with only ScaleS
        // set, the scale is (s, 1, 1, 1).
        float fallback = i >= SCALE_S ? 1.0f : 0.0f;
        value[i] = envelopes[i] ? envelopes[i]->evaluate(t) : fallback;
    }
    // Negated and turned into degrees: 1.5708 radians gives about -90.
    float h = -value[ROTATE_H] * DEGREES_PER_RADIAN;
    float p = -value[ROTATE_P] * DEGREES_PER_RADIAN;
    float b = -value[ROTATE_B] * DEGREES_PER_RADIAN;

    // Each later call multiplies on the right, so texture coordinates get the scale first, then
    // the rotation, then the translation. The translation uses only S, T and R.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if (matrixFlags & TRANSLATION_BIT)
        glTranslatef(value[TRANSLATE_S], value[TRANSLATE_T], value[TRANSLATE_R]);
    if (matrixFlags & ROTATION_BIT) {
        glTranslatef(-0.5f, -0.5f, -0.5f);
        glRotatef(h, 0.0f, 1.0f, 0.0f);
        glRotatef(p, 1.0f, 0.0f, 0.0f);
        glRotatef(b, 0.0f, 0.0f, 1.0f);
        glTranslatef(0.5f, 0.5f, 0.5f);
    }
    if (matrixFlags & SCALE_BIT) {
        const GLfloat scale[16] = {
            value[SCALE_S], 0, 0, 0,
            0, value[SCALE_T], 0, 0,
            0, 0, value[SCALE_R], 0,
            0, 0, 0, value[SCALE_Q],
        };
        glTranslatef(-0.5f, -0.5f, -0.5f);
        glMultMatrixf(scale);
        glTranslatef(0.5f, 0.5f, 0.5f);
    }
    // Leaves the matrix mode at GL_MODELVIEW.
    glMatrixMode(GL_MODELVIEW);
}

void TextureState::restore()
{
    if (isLocked())
        return;
    if (image)
        static_cast<Image*>(image.get())->unbind(unit);
    // Resets the matrix only when apply changed it, that is when a group bit is set.
    if (matrixFlags != 0) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
}

bool TextureState::parse(std::istream& in, Shader& shader)
{
    TextureState* state = new TextureState;
    // The state is appended before reading, so it is already in the shader when a missing image or
    // envelope throws.
    shader.addState(state);
    StateReader::readBlock(in, "PARSE ERROR! Unknown Texture Token", [&](const std::string& line) {
        if (StateReader::contains(line, "Image ")) {
            std::string name = StateReader::quoted(line);
            Ref found = ImageMgr::instance ? ImageMgr::instance->findImage(name) : Ref();
            // A missing image, or a missing ImageMgr, throws with the quoted name.
            if (!found)
                throw std::runtime_error("unable to find image: " + name);
            state->setImage(found);
            // setImage keeps its own copy, so this local handle is dropped.
            found.reset();
        } else if (StateReader::contains(line, "TexUnit ")) {
            // A unit missing from the table leaves the unit unchanged.
            StateReader::readWord(line, unitWords, state->unit);
        } else {
            int index = envelopeKeyword(line);
            // A line that is no key ends the block; readBlock then requires it to hold "}".
            if (index < 0)
                return false;
            std::unique_ptr<Envelope> envelope = readEnvelopeBlock(in);
            if (!envelope)
                throw std::runtime_error(
                    std::string("PARSE ERROR! Unable to load ") + envelopeKeywords[index].name + " envelope");
            // The state takes ownership from here, and setEnvelope deletes any envelope held for
            // the same index.
            state->setEnvelope(index, envelope.release());
            StateReader::skipBlock(in);
        }
        return true;
    });
    return true;
}

void TextureState::write(std::ostream& out)
{
    writeBegin(out, "Texture");
    if (image) {
        const Image* held = static_cast<const Image*>(image.get());
        // An image without an alias is written by its name, so that it reads back.
        std::string key = held->getAlias().empty() ? held->getName() : held->getAlias();
        out << "\t\tImage\t\"" << key << "\"\n";
    }
    const char* unitWord = StateReader::wordFor(static_cast<int>(unit), unitWords);
    // A unit missing from the table is written as UNIT0.
    writeField(out, "TexUnit", unitWord ? unitWord : "UNIT0");
    for (int i = 0; i < ENVELOPE_COUNT; ++i) {
        // Only the envelopes that are set get written, in index order, each under its table name.
        if (envelopes[i])
            writeEnvelopeBlock(out, envelopeKeywords[i].name, *envelopes[i], 2, 0);
    }
    writeEnd(out);
}
