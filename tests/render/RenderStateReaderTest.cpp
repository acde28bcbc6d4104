// The sub-block readers and writers of the render states: keyword tables,
// the longer keys that contain shorter ones, round trips and errors.
#include "anim/Envelope.h"
#include "render/AlphaState.h"
#include "render/BlendState.h"
#include "render/CullState.h"
#include "render/FogState.h"
#include "render/FragmentProgramState.h"
#include "render/LogicOpState.h"
#include "render/MaterialState.h"
#include "render/PolygonState.h"
#include "render/Shader.h"
#include "render/StateReader.h"
#include "render/StencilState.h"
#include "render/TextureState.h"
#include "render/VertexProgramState.h"
#include "render/ZBufferState.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

namespace {
using ParseFn = bool (*)(std::istream&, Shader&);

// Readers append each state they create to the shader's states list, so after a parse the list's
// last node holds the state just read; an empty list gives null.
RenderState* lastState(Shader& shader)
{
    return shader.states.last ? static_cast<RenderState*>(shader.states.last->value) : nullptr;
}

// Reads one block body (the lines after its "Xxx {" line) into `shader`.
RenderState* readBlock(ParseFn parse, const std::string& body, Shader& shader)
{
    // The parse function's bool result is not checked; the test looks only at what was appended to
    // `shader`.
    std::istringstream in(body);
    parse(in, shader);
    return lastState(shader);
}

std::string written(RenderState* state)
{
    std::ostringstream out;
    // The state writes itself into a string stream; the whole text, header and closing brace
    // included, is returned.
    state->write(out);
    return out.str();
}

// Reads back what a writer wrote, block keyword line included.
RenderState* readWritten(ParseFn parse, const std::string& text, Shader& shader)
{
    std::istringstream in(text);
    // A writer's output begins with its "Xxx {" header line, which the parse functions do not
    // expect, so it is consumed first; the check confirms the writer did produce a block header.
    std::string header = ScriptReader::readLine(in);
    EXPECT_NE(header.find(" {"), std::string::npos) << header;
    parse(in, shader);
    return lastState(shader);
}

// Adapts a check on a concrete state type to a RenderState pointer; the static_cast assumes the
// state really is an S, which each case's expected kind stands for.
template <class S>
std::function<bool(RenderState*)> is(std::function<bool(const S&)> check)
{
    return [check](RenderState* state) { return check(*static_cast<S*>(state)); };
}

// One table row: a test name, the reader to call, the kind the read state must report, the lines
// after the block header (ending in "}"), and a check on the fields read.
struct KeywordCase {
    const char* name;
    ParseFn parse;
    int kind;
    const char* body;
    std::function<bool(RenderState*)> check;
};

// Many rows pair a keyword with a shorter one it contains, such as NOTEQUAL and EQUAL, so a reader
// that tried the shorter first would store the wrong value; other rows cover trailing comments,
// unknown words that leave the default, numbers and envelopes.
const KeywordCase keywordCases[] = {
    {"alpha NOTEQUAL before EQUAL", AlphaState::parse, RenderState::ALPHA, "Enable yes\nFunction NOTEQUAL\n}\n",
        is<AlphaState>([](const AlphaState& s) { return s.enabled && s.function == GL_NOTEQUAL; })},
    {"alpha EQUAL", AlphaState::parse, RenderState::ALPHA, "Function EQUAL\n}\n",
        is<AlphaState>([](const AlphaState& s) { return s.function == GL_EQUAL; })},
    {"alpha GEQUAL", AlphaState::parse, RenderState::ALPHA, "Function GEQUAL\nReference 0.25\n}\n",
        is<AlphaState>([](const AlphaState& s) { return s.function == GL_GEQUAL && s.reference == 0.25f; })},
    {"alpha comment after word", AlphaState::parse, RenderState::ALPHA, "Function LESS   ; was EQUAL\n}\n",
        is<AlphaState>([](const AlphaState& s) { return s.function == GL_LESS; })},
    {"alpha no word leaves function", AlphaState::parse, RenderState::ALPHA, "Function sometimes\n}\n",
        is<AlphaState>([](const AlphaState& s) { return s.function == GL_ALWAYS; })},

    {"stencil WriteMask before Mask", StencilState::parse, RenderState::STENCIL, "WriteMask 7\n}\n",
        is<StencilState>([](const StencilState& s) { return s.writeMask == 7u && s.mask == 0u; })},
    {"stencil Mask", StencilState::parse, RenderState::STENCIL, "Mask 3\n}\n",
        is<StencilState>([](const StencilState& s) { return s.mask == 3u && s.writeMask == 255u; })},
    {"stencil ZFail before Fail, INCR_WRAP before INCR", StencilState::parse, RenderState::STENCIL,
        "ZFail INCR_WRAP\n}\n",
        is<StencilState>([](const StencilState& s) { return s.zFail == GL_INCR_WRAP_EXT && s.fail == GL_ZERO; })},
    {"stencil Fail INCR", StencilState::parse, RenderState::STENCIL, "Fail INCR\n}\n",
        is<StencilState>([](const StencilState& s) { return s.fail == GL_INCR && s.zFail == GL_ZERO; })},
    {"stencil ZPass DECR_WRAP", StencilState::parse, RenderState::STENCIL,
        "Enable yes\nFunction NOTEQUAL\nReference 2\nZPass DECR_WRAP\n}\n",
        is<StencilState>([](const StencilState& s) {
            // Reference is read as an integer (2), and the wrap operations map to the EXT
            // constants, so ZPass DECR_WRAP gives GL_DECR_WRAP_EXT.
            return s.enabled && s.function == GL_NOTEQUAL && s.reference == 2 && s.zPass == GL_DECR_WRAP_EXT;
        })},

    {"blend ONE_MINUS_SRC_ALPHA before SRC_ALPHA", BlendState::parse, RenderState::BLEND,
        "Enable yes\nSrc ONE_MINUS_SRC_ALPHA\n}\n",
        is<BlendState>([](const BlendState& s) { return s.enabled && s.srcRGB == GL_ONE_MINUS_SRC_ALPHA; })},
    {"blend SRC_ALPHA", BlendState::parse, RenderState::BLEND, "Src.RGB SRC_ALPHA\nDst ONE_MINUS_SRC_ALPHA\n}\n",
        is<BlendState>([](const BlendState& s) {
            // Src.RGB and Dst set only the colour factors; with no alpha key the separate flag
            // stays false.
            return s.srcRGB == GL_SRC_ALPHA && s.dstRGB == GL_ONE_MINUS_SRC_ALPHA && !s.separate;
        })},
    {"blend source word of the other list reads as ONE", BlendState::parse, RenderState::BLEND,
        "Src ONE_MINUS_SRC_COLOR\n}\n",
        is<BlendState>([](const BlendState& s) { return s.srcRGB == GL_ONE; })},
    {"blend Dst.Alpha sets separate only", BlendState::parse, RenderState::BLEND, "Dst ZERO\nDst.Alpha ONE\n}\n",
        is<BlendState>([](const BlendState& s) {
            // Dst.Alpha sets only the alpha factor and the separate flag; dstRGB keeps ZERO from
            // the earlier Dst line.
            return s.separate && s.dstAlpha == GL_ONE && s.dstRGB == GL_ZERO;
        })},
    {"blend equation MIN and colour", BlendState::parse, RenderState::BLEND,
        "Lighting no\nBlendEquation MIN\nBlendColor 0.5 0.25 1 0\n}\n",
        is<BlendState>([](const BlendState& s) {
            // BlendColor fills the four colour slots in order; Lighting is read into the blend
            // state itself.
            return !s.lighting && s.equation == GL_MIN && s.color[0] == 0.5f && s.color[1] == 0.25f &&
                s.color[2] == 1.0f && s.color[3] == 0.0f;
        })},
    {"blend REVERSE_SUBTRACT before SUBTRACT", BlendState::parse, RenderState::BLEND,
        "BlendEquation REVERSE_SUBTRACT\n}\n",
        is<BlendState>([](const BlendState& s) { return s.equation == GL_FUNC_REVERSE_SUBTRACT; })},
    {"blend equation NONE", BlendState::parse, RenderState::BLEND, "BlendEquation MAX\nBlendEquation NONE\n}\n",
        is<BlendState>([](const BlendState& s) { return s.equation == 0u; })},

    {"logic COPY_INVERTED before COPY", LogicOpState::parse, RenderState::LOGICOP, "Enable yes\nOp COPY_INVERTED\n}\n",
        is<LogicOpState>([](const LogicOpState& s) { return s.enabled && s.op == GL_COPY_INVERTED; })},
    {"logic COPY", LogicOpState::parse, RenderState::LOGICOP, "Op COPY\n}\n",
        is<LogicOpState>([](const LogicOpState& s) { return s.op == GL_COPY; })},
    {"logic NAND before AND", LogicOpState::parse, RenderState::LOGICOP, "Op NAND\n}\n",
        is<LogicOpState>([](const LogicOpState& s) { return s.op == GL_NAND; })},
    {"logic NOR before OR", LogicOpState::parse, RenderState::LOGICOP, "Op NOR\n}\n",
        is<LogicOpState>([](const LogicOpState& s) { return s.op == GL_NOR; })},
    {"logic OR", LogicOpState::parse, RenderState::LOGICOP, "Op OR\n}\n",
        is<LogicOpState>([](const LogicOpState& s) { return s.op == GL_OR; })},
    {"logic XOR", LogicOpState::parse, RenderState::LOGICOP, "Op XOR\n}\n",
        is<LogicOpState>([](const LogicOpState& s) { return s.op == GL_XOR; })},

    {"fog EXPSQR before EXP", FogState::parse, RenderState::FOG, "Enable yes\nFunction EXPSQR\n}\n",
        is<FogState>([](const FogState& s) { return s.enabled && s.mode == GL_EXP2; })},
    {"fog EXP", FogState::parse, RenderState::FOG, "Function LINEAR\nFunction EXP\n}\n",
        is<FogState>([](const FogState& s) { return s.mode == GL_EXP; })},
    {"fog numbers and hint", FogState::parse, RenderState::FOG,
        "Start 2\nEnd 10.5\nDensity 0.125\nColor 0.1 0.2 0.3 0.4\nApply PER_VERTEX\n}\n",
        is<FogState>([](const FogState& s) {
            // Apply PER_VERTEX is stored as the GL_FASTEST hint; the float comparisons hold
            // because the same text is parsed the same way each time.
            return s.start == 2.0f && s.end == 10.5f && s.density == 0.125f && s.color[0] == 0.1f &&
                s.color[3] == 0.4f && s.hint == GL_FASTEST;
        })},
    {"fog numbers that are not finite keep their values", FogState::parse, RenderState::FOG,
        "Start nan\nEnd -inf\nDensity infinity\nColor 0.1 nan 0.3 inf\n}\n",
        is<FogState>([](const FogState& s) {
            // Each value is checked on its own: the finite ones (0.1 and 0.3) are taken, while nan
            // and the infinities leave start 0, end 1, density 0.5 and colour slots 1 and 3 at 0.5
            // and 1.
            return s.start == 0.0f && s.end == 1.0f && s.density == 0.5f && s.color[0] == 0.1f &&
                s.color[1] == 0.5f && s.color[2] == 0.3f && s.color[3] == 1.0f;
        })},

    {"cull FRONT_AND_BACK before BACK and FRONT", CullState::parse, RenderState::CULL,
        "Function FRONT_AND_BACK\nWinding CW\nTwoSided yes\n}\n",
        is<CullState>([](const CullState& s) { return s.face == GL_FRONT_AND_BACK && s.winding == GL_CW && s.twoSided; })},
    {"cull CCW before CW", CullState::parse, RenderState::CULL, "Enable no\nFunction FRONT\nWinding CCW\n}\n",
        is<CullState>([](const CullState& s) { return !s.enabled && s.face == GL_FRONT && s.winding == GL_CCW; })},

    {"zbuffer write off, GREATER", ZBufferState::parse, RenderState::ZBUFFER, "Write no\nFunction GREATER\n}\n",
        is<ZBufferState>([](const ZBufferState& s) {
            // No Enable line appears, so enabled is expected false; "Write no" clears only
            // writeDepth.
            return !s.enabled && !s.writeDepth && s.function == GL_GREATER;
        })},

    {"polygon LINE FRONT", PolygonState::parse, RenderState::POLYGON, "Enable yes\nMode LINE\nFace FRONT\n}\n",
        is<PolygonState>([](const PolygonState& s) { return s.enabled && s.mode == GL_LINE && s.face == GL_FRONT; })},
    {"polygon FRONT_AND_BACK before FRONT", PolygonState::parse, RenderState::POLYGON,
        "Mode POINT\nFace FRONT_AND_BACK\n}\n",
        is<PolygonState>([](const PolygonState& s) { return s.mode == GL_POINT && s.face == GL_FRONT_AND_BACK; })},

    {"material colours", MaterialState::parse, RenderState::MATERIAL,
        "Enable yes\nAmbient 0.1 0.2 0.3 1\nDiffuse 1 0 0 1\nSpecular 0 1 0 0.5\nEmission 0 0 1 0\nShininess 32\n}\n",
        is<MaterialState>([](const MaterialState& s) {
            // Each colour line fills four floats in order; the next row shows that a line with
            // three values fills only the first three and leaves the alpha at 1.
            return s.enabled && s.ambient[2] == 0.3f && s.diffuse[0] == 1.0f && s.diffuse[1] == 0.0f &&
                s.specular[3] == 0.5f && s.emission[2] == 1.0f && s.shininess == 32.0f;
        })},
    {"material number line with three values keeps the fourth", MaterialState::parse, RenderState::MATERIAL,
        "Diffuse 0.5 0.5 0.5\n}\n",
        is<MaterialState>([](const MaterialState& s) { return s.diffuse[0] == 0.5f && s.diffuse[3] == 1.0f; })},

    {"texture unit", TextureState::parse, RenderState::TEXTURE, "TexUnit UNIT3\n}\n",
        is<TextureState>([](const TextureState& s) { return s.unit == GL_TEXTURE3_ARB && s.matrixFlags == 0; })},
    {"texture CoordU is TranslateS", TextureState::parse, RenderState::TEXTURE,
        "CoordU {\n{ Envelope\n1\nKey 0.25 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n}\n",
        is<TextureState>([](const TextureState& s) {
            // CoordU goes into the TRANSLATE_S slot and sets only TRANSLATION_BIT; the envelope
            // has a single key, and evaluate(0) returns its first number, 0.25.
            return s.envelopes[TextureState::TRANSLATE_S] && s.matrixFlags == TextureState::TRANSLATION_BIT &&
                s.envelopes[TextureState::TRANSLATE_S]->evaluate(0) == 0.25f;
        })},
    {"texture rotate and scale bits", TextureState::parse, RenderState::TEXTURE,
        "RotateB {\n{ Envelope\n1\nKey 1 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n"
        "ScaleQ {\n{ Envelope\n1\nKey 2 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n}\n",
        is<TextureState>([](const TextureState& s) {
            // Keys in different groups OR their bits together: RotateB sets ROTATION_BIT and
            // ScaleQ sets SCALE_BIT, and both envelope slots are filled.
            return s.envelopes[TextureState::ROTATE_B] && s.envelopes[TextureState::SCALE_Q] &&
                s.matrixFlags == (TextureState::ROTATION_BIT | TextureState::SCALE_BIT);
        })},
};

class KeywordTable : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordTable, ReadWrittenAndReadBackToTheSameState)
{
    const KeywordCase& c = GetParam();
    Shader shader;
    // The body is read into a fresh shader; kind and fields are checked non-fatally, so both
    // failures can be reported.
    RenderState* state = readBlock(c.parse, c.body, shader);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->kind, c.kind);
    EXPECT_TRUE(c.check(state)) << "as read";

    std::string first = written(state);
    // The written text is read back into the same shader, so a second state is appended; `back`
    // must differ from `state`, which shows a new state was made.
    RenderState* back = readWritten(c.parse, first, shader);
    ASSERT_NE(back, state);
    EXPECT_TRUE(c.check(back)) << "read back from:\n" << first;
    // Writing the re-read state must give the first text exactly, so the write → read pair settles
    // after one round trip.
    EXPECT_EQ(written(back), first);
}

INSTANTIATE_TEST_SUITE_P(Readers, KeywordTable, ::testing::ValuesIn(keywordCases),
    [](const ::testing::TestParamInfo<KeywordCase>& info) {
        std::string name;
        // gtest parameter names may hold only letters, digits and underscores, so every other
        // character becomes '_' (for example "alpha EQUAL" → "alpha_EQUAL"); the unsigned char
        // cast keeps isalnum defined for bytes above 127.
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

struct ErrorCase {
    ParseFn parse;
    const char* body;
    const char* message;
};

// Each body holds a line its reader rejects, paired with the exact message; most rows use an
// unknown key, two use a known key with an unknown value, and the last three give envelope bodies
// the envelope loader refuses, reported under the slot's name (CoordU as TranslateS).
const ErrorCase errorCases[] = {
    {AlphaState::parse, "Enable yes\nColour red\n}\n", "PARSE ERROR! Unknown Alpha Token"},
    {BlendState::parse, "Mode add\n}\n", "PARSE ERROR! Unknown Blend Token"},
    {CullState::parse, "Side back\n}\n", "PARSE ERROR! Unknown Cull Token"},
    {FogState::parse, "Far 10\n}\n", "PARSE ERROR! Unknown Fog Token"},
    {TextureState::parse, "Filter LINEAR\n}\n", "PARSE ERROR! Unknown Texture Token"},
    {StencilState::parse, "Pass KEEP\n}\n", "PARSE ERROR! Unknown Stencil Token"},
    {ZBufferState::parse, "Test yes\n}\n", "PARSE ERROR! Unknown ZBuffer Token"},
    {VertexProgramState::parse, "Program \"x\"\n}\n", "PARSE ERROR! Unknown Vertex Token"},
    {FragmentProgramState::parse, "Program \"x\"\n}\n", "PARSE ERROR! Unknown Fragment Token"},
    {MaterialState::parse, "Color 1 1 1 1\n}\n", "PARSE ERROR! Unknown Material Token"},
    {PolygonState::parse, "Fill yes\n}\n", "PARSE ERROR! Unknown Polygon Token"},
    {LogicOpState::parse, "Operation XOR\n}\n", "PARSE ERROR! Unknown LogicOp Token"},
    {PolygonState::parse, "Mode SOLID\n}\n", "PARSE ERROR! Unknown Polygon Mode type"},
    {PolygonState::parse, "Face SIDE\n}\n", "PARSE ERROR! Unknown Polygon Face type"},
    {LogicOpState::parse, "Op MIX\n}\n", "PARSE ERROR! Unknown LogiOp Op type"},
    {TextureState::parse, "CoordU {\nKey 1 0 0 0 0 0 0 0 0 0\n}\n}\n", "PARSE ERROR! Unable to load TranslateS envelope"},
    {TextureState::parse, "ScaleT {\n{ Envelope\n2\nKey 1 0 0 0 0 0 0 0 0 0\n}\n}\n}\n",
        "PARSE ERROR! Unable to load ScaleT envelope"},
    {MaterialState::parse, "Transparency {\n{ Envelope\n1\nKey 1 0 9 0 0 0 0 0 0 0\n}\n}\n}\n",
        "PARSE ERROR! Unable to load Transparency envelope"},
};

TEST(RenderStateReader, UnknownLinesThrowTheKindsMessage)
{
    for (const ErrorCase& c : errorCases) {
        Shader shader;
        std::istringstream in(c.body);
        try {
            c.parse(in, shader);
            // Reached only if the parse returned without throwing.
            ADD_FAILURE() << "no exception for: " << c.body;
        } catch (const std::runtime_error& e) {
            // The message must match exactly; an exception of another type is not caught here and
            // ends the test.
            EXPECT_STREQ(e.what(), c.message) << c.body;
        }
        // The state was appended before its first line was read.
        EXPECT_EQ(shader.states.count, 1) << c.body;
    }
}

TEST(RenderStateReader, EndOfStreamEndsTheBlockAndKeepsWhatWasRead)
{
    Shader shader;
    // The body has no closing "}"; reaching the end of the stream must end the block without
    // losing the two fields already read.
    auto* state = static_cast<StencilState*>(readBlock(StencilState::parse, "Enable yes\nReference 4", shader));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->enabled);
    EXPECT_EQ(state->reference, 4);
}

TEST(RenderStateReader, ABlendBlockFlagsItsShaderBlendedWhateverItSays)
{
    Shader shader;
    EXPECT_FALSE(shader.blended);
    // Even a block that sets Enable to no marks the shader as blended.
    readBlock(BlendState::parse, "Enable no\n}\n", shader);
    EXPECT_TRUE(shader.blended);
}

TEST(RenderStateReader, TheSameEnvelopeKeyTwiceReplacesTheFirst)
{
    Shader shader;
    // The second ScaleS block replaces the first envelope (3 wins over 2), and the flags stay a
    // single SCALE_BIT, not a count.
    auto* state = static_cast<TextureState*>(readBlock(TextureState::parse,
        "ScaleS {\n{ Envelope\n1\nKey 2 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n"
        "ScaleS {\n{ Envelope\n1\nKey 3 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n}\n",
        shader));
    ASSERT_NE(state->envelopes[TextureState::SCALE_S], nullptr);
    EXPECT_EQ(state->envelopes[TextureState::SCALE_S]->evaluate(0), 3.0f);
    EXPECT_EQ(state->matrixFlags, TextureState::SCALE_BIT);
}

TEST(RenderStateReader, ProgramStatesWriteNothing)
{
    VertexProgramState vertex;
    FragmentProgramState fragment;
    // Vertex and fragment program states produce no text at all, not even an empty block.
    EXPECT_EQ(written(&vertex), "");
    EXPECT_EQ(written(&fragment), "");
}

TEST(RenderStateWriter, WritesTheBlockAtItsNestingDepth)
{
    CullState cull;
    // Writers indent the header one tab and each key two, with a tab between key and value; a
    // default CullState writes Enable yes, TwoSided no, BACK and CCW.
    EXPECT_EQ(written(&cull), "\tCull {\n\t\tEnable\tyes\n\t\tTwoSided\tno\n\t\tFunction\tBACK\n\t\tWinding\tCCW\n\t}\n");

    BlendState blend;
    blend.enabled = true;
    // setSrc and setDstAlpha each set one factor, yet the writer always emits all four split keys,
    // so the untouched ones appear as ONE.
    blend.setSrc(GL_SRC_ALPHA);
    blend.setDstAlpha(GL_ZERO);
    blend.setEquation(GL_FUNC_ADD);
    EXPECT_EQ(written(&blend),
        "\tBlend {\n\t\tEnable\tyes\n\t\tLighting\tyes\n\t\tSrc.RGB\tSRC_ALPHA\n\t\tSrc.Alpha\tONE\n"
        "\t\tDst.RGB\tONE\n\t\tDst.Alpha\tZERO\n\t\tBlendEquation\tADD\n\t\tBlendColor\t0 0 0 0\n\t}\n");

    StencilState stencil;
    EXPECT_EQ(written(&stencil),
        "\tStencil {\n\t\tEnable\tno\n\t\tReference\t0\n\t\tMask\t0\n\t\tWriteMask\t255\n\t\tFunction\tALWAYS\n"
        "\t\tFail\tZERO\n\t\tZFail\tZERO\n\t\tZPass\tZERO\n\t}\n");

    MaterialState material;
    material.setTransparency(new Envelope);
    // A default Envelope writes one zero key; its text appears as the envelope writes it, between
    // the "Transparency {" line and a closing brace at depth two.
    EXPECT_EQ(written(&material),
        "\tMaterial {\n\t\tEnable\tno\n\t\tAmbient\t0 0 0 1\n\t\tDiffuse\t0.8 0.8 0.8 1\n\t\tSpecular\t0 0 0 1\n"
        "\t\tEmission\t0 0 0 0\n\t\tShininess\t0\n\t\tTransparency {\n{ Envelope\n\t1\n"
        "\tKey 0.0 0.0 0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n\tBehaviors 1 1\n}\n\t\t}\n\t}\n");
}

TEST(StateReader, LastWordIgnoresTrailingBlanks)
{
    // A comment cut off by the line reader leaves the blanks before it.
    std::istringstream in("Wrap CLAMP_S_CLAMP_T   ; edge\nMode SPHERE\n");
    // The comment is cut off, but the blanks before it stay in the line; lastWord skips them, so
    // it returns the word rather than an empty string.
    EXPECT_EQ(StateReader::lastWord(ScriptReader::readLine(in)), "CLAMP_S_CLAMP_T");
    EXPECT_EQ(StateReader::lastWord(ScriptReader::readLine(in)), "SPHERE");
    EXPECT_EQ(StateReader::lastWord("Mode"), "Mode");
    // A line with only blanks gives an empty word; a single word returns itself.
    EXPECT_EQ(StateReader::lastWord("   "), "");
}
}
