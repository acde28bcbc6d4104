/*
 * Holds a texture's sampling, environment and coordinate-generation settings and moves them three
 * ways: into OpenGL, out to a text block, and back from that text. applyParameters sets
 * per-texture parameters on a bound target. apply sets the texture environment and coordinate
 * generation for the current unit, and restore undoes the generation afterwards, so apply and
 * restore bracket drawing. Writing and reading share keyword tables that map words to OpenGL or
 * ImageState values; the reader matches by substring, so table order decides which word wins.
 * Extension flags choose fallbacks when a mode isn't supported.
 */
#include "render/ImageState.h"

#include "app/Extensions.h"
#include "core/KeyNumbers.h"
#include "math/Camera.h"
#include "render/CameraMgr.h"
#include "render/StateReader.h"

#include <stdexcept>

namespace {

// How a wrap mode sets one coordinate.
enum WrapKind : unsigned char { KEEP, CLAMP, REPEAT, BORDER, EDGE };

// One wrap mode: for each of s, t and r, whether it is set and to what kind; KEEP leaves that
// coordinate's current setting on the texture.
struct WrapRow {
    const char* word;
    WrapKind s, t, r;
};

// Indexed by ImageState::Wrap.
const WrapRow wrapTable[ImageState::WRAP_COUNT] = {
    { "CLAMP_S", CLAMP, KEEP, KEEP },
    { "CLAMP_T", KEEP, CLAMP, KEEP },
    { "WRAP_S", REPEAT, KEEP, KEEP },
    { "WRAP_T", KEEP, REPEAT, KEEP },
    { "CLAMP_BORDER_S", BORDER, KEEP, KEEP },
    { "CLAMP_BORDER_T", KEEP, BORDER, KEEP },
    { "CLAMP_EDGE_S", EDGE, KEEP, KEEP },
    { "CLAMP_EDGE_T", KEEP, EDGE, KEEP },
    { "CLAMP_S_CLAMP_T", CLAMP, CLAMP, KEEP },
    { "CLAMP_S_CLAMP_T_CLAMP_R", CLAMP, CLAMP, CLAMP },
    { "CLAMP_S_WRAP_T", CLAMP, REPEAT, KEEP },
    { "WRAP_S_CLAMP_T", REPEAT, CLAMP, KEEP },
    { "WRAP_S_WRAP_T", REPEAT, REPEAT, KEEP },
    { "WRAP_S_WRAP_T_WRAP_R", REPEAT, REPEAT, REPEAT },
    { "CLAMP_BORDER_S_CLAMP_BORDER_T", BORDER, BORDER, KEEP },
    { "CLAMP_BORDER_S_CLAMP_BORDER_T_CLAMP_BORDER_R", BORDER, BORDER, BORDER },
    { "CLAMP_EDGE_S_CLAMP_EDGE_T", EDGE, EDGE, KEEP },
    { "CLAMP_EDGE_S_CLAMP_EDGE_T_CLAMP_EDGE_R", EDGE, EDGE, EDGE },
};

// Border and edge clamping fall back to plain GL_CLAMP when their extension flag is off;
// applyParameters never passes KEEP here because it skips those coordinates.
GLint wrapValue(WrapKind kind)
{
    switch (kind) {
    case REPEAT:
        return GL_REPEAT;
    case BORDER:
        return GL_ARB_texture_border_clamp_Flag ? GL_CLAMP_TO_BORDER_ARB : GL_CLAMP;
    case EDGE:
        return GL_EXT_texture_edge_clamp_Flag ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    default:
        return GL_CLAMP;
    }
}

// A keyword paired with the value it stands for; these tables serve both reading and writing.
struct Word {
    const char* word;
    int value;
};

// Reading order of the "Wrap " words: the two-coordinate words first.
const Word wrapWords[] = {
    { "CLAMP_S_CLAMP_T", ImageState::CLAMP_S_CLAMP_T },
    { "CLAMP_S_WRAP_T", ImageState::CLAMP_S_WRAP_T },
    { "WRAP_S_CLAMP_T", ImageState::WRAP_S_CLAMP_T },
    { "WRAP_S_WRAP_T", ImageState::WRAP_S_WRAP_T },
    { "CLAMP_BORDER_S_CLAMP_BORDER_T", ImageState::CLAMP_BORDER_S_CLAMP_BORDER_T },
    { "CLAMP_EDGE_S_CLAMP_EDGE_T", ImageState::CLAMP_EDGE_S_CLAMP_EDGE_T },
    { "CLAMP_S", ImageState::CLAMP_S },
    { "CLAMP_T", ImageState::CLAMP_T },
    { "WRAP_S", ImageState::WRAP_S },
    { "WRAP_T", ImageState::WRAP_T },
    { "CLAMP_BORDER_S", ImageState::CLAMP_BORDER_S },
    { "CLAMP_BORDER_T", ImageState::CLAMP_BORDER_T },
    { "CLAMP_EDGE_S", ImageState::CLAMP_EDGE_S },
    { "CLAMP_EDGE_T", ImageState::CLAMP_EDGE_T },
};

// The reader takes the first listed word found inside the line's last word.
const Word filterWords[] = {
    { "NEAREST", GL_NEAREST },
    { "LINEAR", GL_LINEAR },
};

// Compound words come before NEAREST and LINEAR because "NEAREST_LINEAR" contains both; listed the
// other way it would read as GL_NEAREST. NONE means no mipmapping and reads as GL_NEAREST.
const Word mipmapWords[] = {
    { "NONE", GL_NEAREST },
    { "NEAREST_NEAREST", GL_NEAREST_MIPMAP_NEAREST },
    { "NEAREST_LINEAR", GL_NEAREST_MIPMAP_LINEAR },
    { "LINEAR_NEAREST", GL_LINEAR_MIPMAP_NEAREST },
    { "LINEAR_LINEAR", GL_LINEAR_MIPMAP_LINEAR },
    { "NEAREST", GL_NEAREST },
    { "LINEAR", GL_LINEAR },
};

// GL_COMBINE_ARB makes apply use the combiner settings from the Apply block.
const Word envModeWords[] = {
    { "REPLACE", GL_REPLACE },
    { "DECAL", GL_DECAL },
    { "MODULATE", GL_MODULATE },
    { "BLEND", GL_BLEND },
    { "ADD", GL_ADD },
    { "COMBINE", GL_COMBINE_ARB },
};

// ADD_SIGNED precedes ADD so that "ADD_SIGNED" doesn't match the shorter word first; likewise
// DOT3_RGBA precedes DOT3_RGB.
const Word combineFuncWords[] = {
    { "REPLACE", GL_REPLACE },
    { "MODULATE", GL_MODULATE },
    { "ADD_SIGNED", GL_ADD_SIGNED_ARB },
    { "ADD", GL_ADD },
    { "SUBTRACT", GL_SUBTRACT_ARB },
    { "INTERPOLATE", GL_INTERPOLATE_ARB },
    { "DOT3_RGBA", GL_DOT3_RGBA_ARB },
    { "DOT3_RGB", GL_DOT3_RGB_ARB },
};

// The numbered units precede TEXTURE, which each of them contains.
const Word sourceWords[] = {
    { "TEXTURE0", GL_TEXTURE0_ARB },
    { "TEXTURE1", GL_TEXTURE1_ARB },
    { "TEXTURE2", GL_TEXTURE2_ARB },
    { "TEXTURE3", GL_TEXTURE3_ARB },
    { "TEXTURE", GL_TEXTURE },
    { "PRIMARY_COLOR", GL_PRIMARY_COLOR_ARB },
    { "CONSTANT", GL_CONSTANT_ARB },
    { "PREVIOUS", GL_PREVIOUS_ARB },
};

// Each ONE_MINUS word comes first since it contains the plain word.
const Word operandWords[] = {
    { "ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR },
    { "SRC_COLOR", GL_SRC_COLOR },
    { "ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA },
    { "SRC_ALPHA", GL_SRC_ALPHA },
};

// The value is the multiplier itself; a scale other than 1, 2 or 4 writes an empty word.
const Word scaleWords[] = {
    { "ONE", 1 },
    { "TWO", 2 },
    { "FOUR", 4 },
};

// FRONT_XYZ precedes FRONT_XY, and both precede FRONT, which each contains.
const Word envmapWords[] = {
    { "NONE", ImageState::NONE },
    { "IGNORE", ImageState::IGNORE },
    { "SPHERE", ImageState::SPHERE },
    { "OBJECT", ImageState::OBJECT },
    { "EYE", ImageState::EYE },
    { "REFLECTION_MAP", ImageState::REFLECTION_MAP },
    { "NORMAL_MAP", ImageState::NORMAL_MAP },
    { "FRONT_XYZ", ImageState::FRONT_XYZ },
    { "FRONT_XY", ImageState::FRONT_XY },
    { "FRONT_XZ", ImageState::FRONT_XZ },
    { "FRONT_YZ", ImageState::FRONT_YZ },
    { "FRONT", ImageState::FRONT },
};

// Writer words, where they differ from the reading order.
const Word writeMipmapWords[] = {
    { "NONE", GL_NEAREST },
    { "LINEAR", GL_LINEAR },
    { "NEAREST_NEAREST", GL_NEAREST_MIPMAP_NEAREST },
    { "LINEAR_NEAREST", GL_LINEAR_MIPMAP_NEAREST },
    { "NEAREST_LINEAR", GL_NEAREST_MIPMAP_LINEAR },
    { "LINEAR_LINEAR", GL_LINEAR_MIPMAP_LINEAR },
};

// Returns the first word listed for the value, or an empty string when none matches; with
// writeMipmapWords, GL_NEAREST writes NONE, which reads back as GL_NEAREST.
template <size_t N>
const char* wordOf(const Word (&words)[N], int value)
{
    for (const Word& w : words)
        if (w.value == value)
            return w.word;
    return "";
}

// The text after the last blank of the line, blanks at its end (left by a
// comment) trimmed first, as the render states read it.
std::string lastWord(const std::string& line)
{
    return StateReader::lastWord(line);
}

// The first word of the list that the last word contains.
template <size_t N>
bool matchLastWord(const Word (&words)[N], const std::string& line, int& value)
{
    // The value is left untouched when nothing matches, so an unknown word keeps the state's
    // current setting.
    std::string word = lastWord(line);
    for (const Word& w : words) {
        if (word.find(w.word) != std::string::npos) {
            value = w.value;
            return true;
        }
    }
    return false;
}

// Like matchLastWord but on a word already taken from the line, and it yields the fallback instead
// of leaving a value unchanged; toCombineScale("THREE") gives 1.
template <size_t N>
int matchOrDefault(const Word (&words)[N], const std::string& word, int fallback)
{
    for (const Word& w : words)
        if (word.find(w.word) != std::string::npos)
            return w.value;
    return fallback;
}

// Always four values, the size of every color and plane member.
void writeFloats(std::ostream& out, const float* v)
{
    out << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << "\n";
}

void genMode(GLenum coord, GLint mode)
{
    glTexGeni(coord, GL_TEXTURE_GEN_MODE, mode);
}

// Turns off generation for all four coordinates, whichever of them apply enabled.
void disableGeneration()
{
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

} // namespace

// Defaults: priority 1, transparent black colors, planes that pass x, y, z, w straight through as
// s, t, r, q, clamped s and t, linear filtering without mipmaps, modulate mode, and a combiner
// that modulates the previous stage by this texture.
ImageState::ImageState()
    : priority(1.0f)
    , envMode(GL_MODULATE)
    , borderColor { 0, 0, 0, 0 }
    , blendColor { 0, 0, 0, 0 }
    , planeS { 1, 0, 0, 0 }
    , planeT { 0, 1, 0, 0 }
    , planeR { 0, 0, 1, 0 }
    , planeQ { 0, 0, 0, 1 }
    , wrap(CLAMP_S_CLAMP_T)
    , magFilter(GL_LINEAR)
    , minFilter(GL_LINEAR)
    , envmapMode(NONE)
    , combineRGB(GL_MODULATE)
    , combineAlpha(GL_MODULATE)
    , source0RGB(GL_PREVIOUS_ARB)
    , source1RGB(GL_TEXTURE)
    , source2RGB(GL_CONSTANT_ARB)
    , source0Alpha(GL_PREVIOUS_ARB)
    , source1Alpha(GL_TEXTURE)
    , source2Alpha(GL_CONSTANT_ARB)
    , operand0RGB(GL_SRC_COLOR)
    , operand1RGB(GL_SRC_COLOR)
    , operand2RGB(GL_SRC_COLOR)
    , operand0Alpha(GL_SRC_ALPHA)
    , operand1Alpha(GL_SRC_ALPHA)
    , operand2Alpha(GL_SRC_ALPHA)
    , scaleRGB(1)
    , scaleAlpha(1)
{
}

// Sets per-texture parameters, so it affects whichever texture is bound to target. Example:
// WRAP_S_CLAMP_T sets GL_REPEAT on s and GL_CLAMP on t, and leaves r as it was.
void ImageState::applyParameters(GLenum target) const
{
    glTexParameterf(target, GL_TEXTURE_PRIORITY, priority);
    // An out-of-range wrap sets no wrap at all; only the three-coordinate modes touch r.
    if (wrap >= 0 && wrap < WRAP_COUNT) {
        const WrapRow& row = wrapTable[wrap];
        if (row.s != KEEP)
            glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapValue(row.s));
        if (row.t != KEEP)
            glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapValue(row.t));
        if (row.r != KEEP)
            glTexParameteri(target, GL_TEXTURE_WRAP_R, wrapValue(row.r));
    }
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, borderColor);
}

// Sets the environment first and then coordinate generation. The unit argument is unused, so the
// caller selects the unit beforehand; restore undoes the generation part.
void ImageState::apply(GLenum target, GLenum /*unit*/) const
{
    applyEnvironment(target);
    applyGeneration();
}

void ImageState::applyEnvironment(GLenum target) const
{
    // Only REPLACE, MODULATE, DECAL, BLEND, ADD and COMBINE are applied; any other envMode leaves
    // the environment mode as it was.
    switch (envMode) {
    case GL_REPLACE:
    case GL_MODULATE:
    case GL_DECAL:
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
        break;
    case GL_BLEND:
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, blendColor);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        break;
    case GL_ADD:
        // Without the add extension the texture target is disabled rather than drawn in another
        // mode.
        if (GL_ARB_texture_env_add_Flag)
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
        else
            glDisable(target);
        break;
    case GL_COMBINE_ARB:
        applyCombiner(target);
        break;
    default:
        break;
    }
    // The environment color is set in every mode; besides BLEND, the combiner's CONSTANT source
    // also reads it.
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, blendColor);
}

void ImageState::applyCombiner(GLenum target) const
{
    // A dot3 function in either the color or the alpha combiner needs the dot3 extension. Without
    // it, or without combine support, the texture target is disabled.
    bool dot3 = combineAlpha == GL_DOT3_RGB_ARB || combineAlpha == GL_DOT3_RGBA_ARB
        || combineRGB == GL_DOT3_RGB_ARB || combineRGB == GL_DOT3_RGBA_ARB;
    if (!GL_ARB_texture_env_combine_Flag || (!GL_ARB_texture_env_dot3_Flag && dot3)) {
        glDisable(target);
        return;
    }
    // Each pair becomes one glTexEnvi call, in this order, with the mode first.
    const struct {
        GLenum name;
        GLint value;
    } combine[] = {
        { GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB },
        { GL_COMBINE_RGB_ARB, GLint(combineRGB) },
        { GL_COMBINE_ALPHA_ARB, GLint(combineAlpha) },
        { GL_SOURCE0_RGB_ARB, GLint(source0RGB) },
        { GL_SOURCE1_RGB_ARB, GLint(source1RGB) },
        { GL_SOURCE2_RGB_ARB, GLint(source2RGB) },
        { GL_SOURCE0_ALPHA_ARB, GLint(source0Alpha) },
        { GL_SOURCE1_ALPHA_ARB, GLint(source1Alpha) },
        { GL_SOURCE2_ALPHA_ARB, GLint(source2Alpha) },
        { GL_OPERAND0_RGB_ARB, GLint(operand0RGB) },
        { GL_OPERAND1_RGB_ARB, GLint(operand1RGB) },
        { GL_OPERAND2_RGB_ARB, GLint(operand2RGB) },
        { GL_OPERAND0_ALPHA_ARB, GLint(operand0Alpha) },
        { GL_OPERAND1_ALPHA_ARB, GLint(operand1Alpha) },
        { GL_OPERAND2_ALPHA_ARB, GLint(operand2Alpha) },
        { GL_RGB_SCALE_ARB, scaleRGB },
    };
    for (const auto& c : combine)
        glTexEnvi(GL_TEXTURE_ENV, c.name, c.value);
}

void ImageState::applyGeneration() const
{
    // Each mode enables only the coordinates it sets, and restore later disables all four.
    switch (envmapMode) {
    case NONE:
        disableGeneration();
        break;
    case SPHERE:
        genMode(GL_S, GL_SPHERE_MAP);
        genMode(GL_T, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        break;
    case OBJECT:
    // Both linear modes load all four planes but enable generation only for s and t.
    case EYE: {
        GLint mode = envmapMode == OBJECT ? GL_OBJECT_LINEAR : GL_EYE_LINEAR;
        GLenum plane = envmapMode == OBJECT ? GL_OBJECT_PLANE : GL_EYE_PLANE;
        genMode(GL_S, mode);
        genMode(GL_T, mode);
        glTexGenfv(GL_S, plane, planeS);
        glTexGenfv(GL_T, plane, planeT);
        glTexGenfv(GL_R, plane, planeR);
        glTexGenfv(GL_Q, plane, planeQ);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        break;
    }
    case REFLECTION_MAP:
    case NORMAL_MAP: {
        // Either the cube map or the reflection texgen extension is enough; with neither,
        // generation is left as it was.
        if (!GL_ARB_texture_cube_map_Flag && !GL_EXT_texgen_reflection_Flag)
            break;
        GLint mode = envmapMode == REFLECTION_MAP ? GL_REFLECTION_MAP_ARB : GL_NORMAL_MAP_ARB;
        genMode(GL_S, mode);
        genMode(GL_T, mode);
        genMode(GL_R, mode);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_GEN_R);
        break;
    }
    case FRONT:
        generateFromCamera();
        break;
    case FRONT_XY:
    case FRONT_XZ:
    case FRONT_YZ:
    case FRONT_XYZ:
        generateFromModelview();
        break;
    default: // IGNORE and unknown modes
        break;
    }
}

// Projects eye positions through the current camera so the texture lands in screen space. The
// texture matrix becomes bias times projection times view: the 0.5 scale and 0.5 offset take clip
// x -1 to 0 and x 1 to 1. With no camera only the bias applies.
void ImageState::generateFromCamera()
{
    Camera* camera = CameraMgr::instance ? CameraMgr::instance->current : nullptr;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);
    glScalef(0.5f, 0.5f, 1.0f);
    if (camera) {
        camera->applyProjection(false);
        camera->lookAt(false);
    }
    // Modelview is made current again before leaving, so later matrix calls don't land on the
    // texture matrix; restore resets that texture matrix.
    glMatrixMode(GL_MODELVIEW);
    // Identity eye planes make s, t, r, q the eye coordinates, which the texture matrix above then
    // projects; OpenGL transforms eye planes by the inverse of the modelview that is current at
    // this call.
    static const float identity[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
    const GLenum coords[4] = { GL_S, GL_T, GL_R, GL_Q };
    for (int i = 0; i < 4; ++i) {
        genMode(coords[i], GL_EYE_LINEAR);
        glTexGenfv(coords[i], GL_EYE_PLANE, identity[i]);
    }
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    glEnable(GL_TEXTURE_GEN_Q);
}

// OpenGL stores matrices column-major, so row i of the current modelview is m[i], m[4+i], m[8+i],
// m[12+i]; its first three rows serve as the eye planes.
void ImageState::generateFromModelview() const
{
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float row0[4] = { m[0], m[4], m[8], m[12] };
    const float row1[4] = { m[1], m[5], m[9], m[13] };
    const float row2[4] = { m[2], m[6], m[10], m[14] };
    // These variants put 1 in place of the translation, so for vertices with w = 1 a constant 1 is
    // added instead of the modelview's translation.
    const float xy0[4] = { m[0], m[4], m[8], 1 };
    const float xy1[4] = { m[1], m[5], m[9], 1 };
    const float xz1[4] = { m[2], m[6], m[10], 1 };
    // FRONT_XYZ keeps the default rows 0 and 1 for s and t and adds row 2 for r below.
    const float* s = row0;
    const float* t = row1;
    switch (envmapMode) {
    case FRONT_XY:
        s = xy0;
        t = xy1;
        break;
    case FRONT_XZ:
        s = xy0;
        t = xz1;
        break;
    case FRONT_YZ:
        s = row1;
        t = row2;
        break;
    default:
        break;
    }
    genMode(GL_S, GL_EYE_LINEAR);
    genMode(GL_T, GL_EYE_LINEAR);
    glTexGenfv(GL_S, GL_EYE_PLANE, s);
    glTexGenfv(GL_T, GL_EYE_PLANE, t);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    if (envmapMode == FRONT_XYZ) {
        genMode(GL_R, GL_EYE_LINEAR);
        glTexGenfv(GL_R, GL_EYE_PLANE, row2);
        glEnable(GL_TEXTURE_GEN_R);
    }
}

// Modes outside SPHERE..FRONT_XYZ in enum order return without touching anything. FRONT also
// resets the texture matrix that generateFromCamera loaded, and all four generated coordinates are
// then disabled.
void ImageState::restore(GLenum /*target*/, GLenum /*unit*/) const
{
    if (envmapMode < SPHERE || envmapMode > FRONT_XYZ)
        return;
    if (envmapMode == FRONT) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    disableGeneration();
}

// Writes the block the reader parses, with tab separators and nested Apply and Envmap blocks.
// Combiner keys appear only in COMBINE mode and the Envmap block only when a mode is set; omitted
// keys leave the reading state's values as they are.
std::ostream& ImageState::write(std::ostream& out) const
{
    out << "\tState {\n";
    out << "\t\tPriority\t" << priority << "\n";
    out << "\t\tBorderColor\t";
    writeFloats(out, borderColor);
    out << "\t\tBlendColor\t";
    writeFloats(out, blendColor);
    // An out-of-range wrap writes an empty word.
    out << "\t\tWrap\t" << (wrap >= 0 && wrap < WRAP_COUNT ? wrapTable[wrap].word : "") << "\n";
    out << "\t\tFilter\t" << wordOf(filterWords, magFilter) << "\n";
    // Uses the writer table, so GL_NEAREST is written as NONE.
    out << "\t\tMipmap\t" << wordOf(writeMipmapWords, minFilter) << "\n";

    out << "\t\tApply {\n";
    out << "\t\t\tMode\t" << wordOf(envModeWords, envMode) << "\n";
    if (envMode == GL_COMBINE_ARB) {
        out << "\t\t\tFunc.RGB\t" << wordOf(combineFuncWords, combineRGB) << "\n";
        out << "\t\t\tFunc.Alpha\t" << wordOf(combineFuncWords, combineAlpha) << "\n";
        out << "\t\t\tSrc0.RGB\t" << wordOf(sourceWords, source0RGB) << "\n";
        out << "\t\t\tSrc0.Alpha\t" << wordOf(sourceWords, source0Alpha) << "\n";
        out << "\t\t\tSrc1.RGB\t" << wordOf(sourceWords, source1RGB) << "\n";
        out << "\t\t\tSrc1.Alpha\t" << wordOf(sourceWords, source1Alpha) << "\n";
        out << "\t\t\tSrc2.RGB\t" << wordOf(sourceWords, source2RGB) << "\n";
        out << "\t\t\tSrc2.Alpha\t" << wordOf(sourceWords, source2Alpha) << "\n";
        out << "\t\t\tOp0.RGB\t" << wordOf(operandWords, operand0RGB) << "\n";
        out << "\t\t\tOp0.Alpha\t" << wordOf(operandWords, operand0Alpha) << "\n";
        out << "\t\t\tOp1.RGB\t" << wordOf(operandWords, operand1RGB) << "\n";
        out << "\t\t\tOp1.Alpha\t" << wordOf(operandWords, operand1Alpha) << "\n";
        out << "\t\t\tOp2.RGB\t" << wordOf(operandWords, operand2RGB) << "\n";
        out << "\t\t\tOp2.Alpha\t" << wordOf(operandWords, operand2Alpha) << "\n";
        out << "\t\t\tScale.RGB\t" << wordOf(scaleWords, scaleRGB) << "\n";
        out << "\t\t\tScale.Alpha\t" << wordOf(scaleWords, scaleAlpha) << "\n";
    }
    out << "\t\t}\n";

    if (envmapMode != NONE) {
        out << "\t\tEnvmap {\n";
        out << "\t\t\tMode\t" << wordOf(envmapWords, envmapMode) << "\n";
        out << "\t\t\tPlaneS\t";
        writeFloats(out, planeS);
        out << "\t\t\tPlaneT\t";
        writeFloats(out, planeT);
        out << "\t\t\tPlaneR\t";
        writeFloats(out, planeR);
        out << "\t\t\tPlaneQ\t";
        writeFloats(out, planeQ);
        out << "\t\t}\n";
    }
    out << "\t}\n";
    return out;
}

// --- "State {" reader ---------------------------------------------------------

bool ImageStateReader::parseImageState(std::istream& in, ImageState& state)
{
    // Reads lines until a closing brace, which returns true; reaching the end of the stream also
    // returns true without one. Keys are tested in this order and the first one the line contains
    // decides it, so a closing brace counts only on a line with none of the keys. Any other line
    // throws runtime_error, and fields read before it stay set.
    while (in.good()) {
        std::string line = readLine(in);
        // An empty line ends the loop only when the stream is also exhausted.
        if (line.empty() && !in.good())
            break;
        int value = 0;
        if (contains(line, "Priority ")) {
            readKeyFloats(line, &state.priority, 1);
        } else if (contains(line, "BorderColor ")) {
            readKeyFloats(line, state.borderColor, 4);
        } else if (contains(line, "BlendColor ")) {
            readKeyFloats(line, state.blendColor, 4);
        } else if (contains(line, "Wrap ")) {
            // An unmatched wrap, filter or mipmap word keeps the current value.
            if (matchLastWord(wrapWords, line, value))
                state.wrap = value;
        } else if (contains(line, "Filter ")) {
            if (matchLastWord(filterWords, line, value))
                state.magFilter = GLenum(value);
        } else if (contains(line, "Mipmap ")) {
            if (matchLastWord(mipmapWords, line, value))
                state.minFilter = GLenum(value);
        } else if (contains(line, "Apply {")) {
            // Nested blocks consume lines up to and including their own closing brace, so that
            // brace doesn't end the State block.
            parseApply(in, state);
        } else if (contains(line, "Envmap {")) {
            parseEnvmap(in, state);
        } else if (contains(line, "}")) {
            return true;
        } else {
            throw std::runtime_error("PARSE ERROR! Unknown State Token");
        }
    }
    return true;
}

bool ImageStateReader::parseApply(std::istream& in, ImageState& state)
{
    // Each GLenum key pairs a member pointer with its converter, so one loop handles all fifteen;
    // the scales are int members and are handled after the loop.
    struct Key {
        const char* keyword;
        GLenum ImageState::*field;
        GLenum (*convert)(const std::string&);
    };
    static const Key keys[] = {
        { "Mode ", &ImageState::envMode, &toEnvMode },
        { "Func.RGB ", &ImageState::combineRGB, &toCombineFunc },
        { "Func.Alpha ", &ImageState::combineAlpha, &toCombineFunc },
        { "Src0.RGB ", &ImageState::source0RGB, &toCombineSource },
        { "Src1.RGB ", &ImageState::source1RGB, &toCombineSource },
        { "Src2.RGB ", &ImageState::source2RGB, &toCombineSource },
        { "Src0.Alpha ", &ImageState::source0Alpha, &toCombineSource },
        { "Src1.Alpha ", &ImageState::source1Alpha, &toCombineSource },
        { "Src2.Alpha ", &ImageState::source2Alpha, &toCombineSource },
        { "Op0.RGB ", &ImageState::operand0RGB, &toCombineOperand },
        { "Op1.RGB ", &ImageState::operand1RGB, &toCombineOperand },
        { "Op2.RGB ", &ImageState::operand2RGB, &toCombineOperand },
        { "Op0.Alpha ", &ImageState::operand0Alpha, &toCombineOperand },
        { "Op1.Alpha ", &ImageState::operand1Alpha, &toCombineOperand },
        { "Op2.Alpha ", &ImageState::operand2Alpha, &toCombineOperand },
    };
    while (in.good()) {
        std::string line = readLine(in);
        if (line.empty() && !in.good())
            break;
        bool matched = false;
        for (const Key& key : keys) {
            if (contains(line, key.keyword)) {
                // The first keyword the line contains wins. Unlike the State keys, an unknown word
                // here doesn't keep the old value; it becomes the converter's fallback.
                state.*key.field = key.convert(lastWord(line));
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (contains(line, "Scale.RGB ")) {
            state.scaleRGB = toCombineScale(lastWord(line));
        } else if (contains(line, "Scale.Alpha ")) {
            state.scaleAlpha = toCombineScale(lastWord(line));
        } else if (contains(line, "}")) {
            return true;
        } else {
            throw std::runtime_error("PARSE ERROR! Unknown Apply Token");
        }
    }
    return true;
}

// Same shape as parseImageState for the Envmap block: a Mode line and four plane lines; a closing
// brace returns true and anything else throws.
bool ImageStateReader::parseEnvmap(std::istream& in, ImageState& state)
{
    while (in.good()) {
        std::string line = readLine(in);
        if (line.empty() && !in.good())
            break;
        int value = 0;
        if (contains(line, "Mode ")) {
            if (matchLastWord(envmapWords, line, value))
                state.envmapMode = value;
        } else if (contains(line, "PlaneS ")) {
            readKeyFloats(line, state.planeS, 4);
        } else if (contains(line, "PlaneT ")) {
            readKeyFloats(line, state.planeT, 4);
        } else if (contains(line, "PlaneR ")) {
            readKeyFloats(line, state.planeR, 4);
        } else if (contains(line, "PlaneQ ")) {
            readKeyFloats(line, state.planeQ, 4);
        } else if (contains(line, "}")) {
            return true;
        } else {
            throw std::runtime_error("PARSE ERROR! Unknown Envmap Token");
        }
    }
    return true;
}

// An unknown mode word reads as GL_REPLACE, not the constructor's GL_MODULATE.
GLenum ImageStateReader::toEnvMode(const std::string& word)
{
    return GLenum(matchOrDefault(envModeWords, word, GL_REPLACE));
}

GLenum ImageStateReader::toCombineFunc(const std::string& word)
{
    return GLenum(matchOrDefault(combineFuncWords, word, GL_REPLACE));
}

// An unknown source reads as GL_TEXTURE.
GLenum ImageStateReader::toCombineSource(const std::string& word)
{
    return GLenum(matchOrDefault(sourceWords, word, GL_TEXTURE));
}

GLenum ImageStateReader::toCombineOperand(const std::string& word)
{
    return GLenum(matchOrDefault(operandWords, word, GL_SRC_COLOR));
}

// An unknown scale reads as 1.
int ImageStateReader::toCombineScale(const std::string& word)
{
    return matchOrDefault(scaleWords, word, 1);
}
