#include "effects/DiffusionGridProgram.h"

#include "app/Extensions.h"
#include "render/Image.h"
#include "render/PixelFormat.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// texcoord[0] runs over the unit square; local[0] is (N, 1 / (N + 1), N - 1).
// Grid point (i, j) is texel (j, i) of texture 1, s in luminance, t in alpha.
// In cell (i, j) at (fx, fy), the triangle 0 1 2 holds fx >= fy and gives
// c0 + fx (c1 - c0) + fy (c2 - c1); the triangle 0 2 3 gives
// c0 + fy (c3 - c0) + fx (c2 - c3): one form with the third corner chosen.
const char programText[] = "!!ARBfp1.0\n"
                           "PARAM grid = program.local[0];\n"
                           "TEMP p, cell, f, at, third, c0, c1, c2, w, d1, d2, st, picture;\n"
                           "MUL p, fragment.texcoord[0], grid.x;\n"
                           "FLR cell, p;\n"
                           "MIN cell, cell, grid.z;\n"
                           "SUB f, p, cell;\n"
                           "ADD at, cell.yxyx, {0.5, 0.5, 1.5, 1.5};\n"
                           "MUL at, at, grid.y;\n"
                           "TEX c0, at, texture[1], 2D;\n"
                           "TEX c2, at.zwzw, texture[1], 2D;\n"
                           "SGE w.x, f.x, f.y;\n"
                           "LRP third, w.x, at.xwxw, at.zyzy;\n"
                           "TEX c1, third, texture[1], 2D;\n"
                           "SUB d1, c1, c0;\n"
                           "SUB d2, c2, c1;\n"
                           "LRP w.yz, w.x, f.xxyy, f.yyxx;\n"
                           "MAD st, w.y, d1, c0;\n"
                           "MAD st, w.z, d2, st;\n"
                           "TEX picture, st.xwxw, texture[0], 2D;\n"
                           "MUL result.color, picture, fragment.color;\n"
                           "END\n";

// Formats whose texels the program reads as the texture environment does.
bool modulatesAsRead(int format)
{
    switch (format) {
    case PF_LUMINANCE:
    case PF_INTENSITY:
    case PF_LUMINANCE_ALPHA:
    case PF_RGB:
    case PF_RGBA:
    case PF_BGRA:
    case PF_BGR:
        return true;
    default:
        return false;
    }
}

} // namespace

DiffusionGridProgram::~DiffusionGridProgram()
{
    release();
}

bool DiffusionGridProgram::suits(const Image* picture)
{
    if (!picture || !GL_ARB_fragment_program_Flag || !GL_ARB_multitexture_Flag)
        return false;
    // One filter and no mipmaps: the level of detail, which the program's
    // derivatives across the cells' edges would change, then picks nothing.
    const ImageState& state = picture->getState();
    const bool oneFilter = state.minFilter == state.magFilter &&
                           (state.minFilter == GL_NEAREST || state.minFilter == GL_LINEAR);
    return picture->getTarget() == GL_TEXTURE_2D && modulatesAsRead(picture->getFormat()) && oneFilter &&
           state.envMode == GL_MODULATE && state.envmapMode == ImageState::NONE && !glIsEnabled(GL_FOG);
}

bool DiffusionGridProgram::make()
{
    if (program || failed)
        return !failed;
    // Float texels hold the grid's coordinates as they are, also past 0 and 1.
    if (!loadExtension("GL_ARB_texture_float") && !loadExtension("GL_ATI_texture_float")) {
        failed = true;
        return false;
    }
    glGetError();
    glGenProgramsARB(1, &program);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(programText)),
        programText);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    glGenTextures(1, &gridTexture);
    if (glGetError() != GL_NO_ERROR) {
        release();
        failed = true;
    }
    return !failed;
}

namespace {
// The grid texture bound to unit 1, which stays active, for the guard's
// life; then unit 1's texture as it was, and unit 0 active.
class GridTextureBound {
public:
    explicit GridTextureBound(GLuint texture)
    {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~GridTextureBound()
    {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, GLuint(before));
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    GridTextureBound(const GridTextureBound&) = delete;
    GridTextureBound& operator=(const GridTextureBound&) = delete;

private:
    GLint before = 0;
};
} // namespace

void DiffusionGridProgram::setGrid(const std::vector<float>& grid, int resolution)
{
    const int side = resolution + 1;
    if (resolution <= 0 || grid.size() != size_t(side) * size_t(side) * 2 || !make()) {
        gridSide = 0; // nothing to draw
        return;
    }
    GridTextureBound bound(gridTexture);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    if (side != gridSide) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA32F_ARB, side, side, 0, GL_LUMINANCE_ALPHA, GL_FLOAT,
            grid.data());
        gridSide = side;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_LUMINANCE_ALPHA, GL_FLOAT, grid.data());
    }
    glPopClientAttrib();
}

bool DiffusionGridProgram::draw()
{
    if (gridSide < 2 || !make())
        return false;
    const int quads = gridSide - 1;
    GridTextureBound bound(gridTexture);
    GLint boundProgram = 0;
    glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &boundProgram);
    const GLboolean programsOn = glIsEnabled(GL_FRAGMENT_PROGRAM_ARB);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, float(quads), 1.0f / float(gridSide),
        float(quads - 1), 0.0f);
    // The grid's outline, corners in the order of its quads' corners.
    glBegin(GL_QUADS);
    static const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : corners) {
        glTexCoord2fv(corner);
        glVertex2fv(corner);
    }
    glEnd();
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(boundProgram));
    if (!programsOn)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    return true;
}

void DiffusionGridProgram::release()
{
    if (program && glDeleteProgramsARB)
        glDeleteProgramsARB(1, &program);
    if (gridTexture)
        glDeleteTextures(1, &gridTexture);
    program = gridTexture = 0;
    gridSide = 0;
    failed = false;
}
