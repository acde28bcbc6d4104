#include "demo/TimelineWarmUp.h"

#include "app/Extensions.h"
#include "core/KeptState.h"
#include "core/List.h"
#include "core/Random.h"
#include "effects/Effect.h"
#include "effects/EffectMgr.h"
#include "effects/SceneEffect.h"
#include "render/CameraMgr.h"
#include "render/ImageMgr.h"
#include "render/RenderTargetMgr.h"
#include "sg/SceneMgr.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <set>
#include <string>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// How far into a window its frames are drawn: its first two, and one a
// tenth of a second in, by when what its first updates set going is drawn
// too (a burst's first particles).
constexpr std::array<float, 3> WINDOW_FRAMES{0.0f, FRAME, 0.1f};

// A window's frames from `from` on, inside [from, end].
void addWindowFrames(std::vector<float>& times, float from, float end)
{
    for (float after : WINDOW_FRAMES) {
        const float time = from + after;
        if (std::isfinite(time) && time <= end)
            times.push_back(time);
    }
}

// The side of the box the frames draw into.
constexpr GLsizei DRAWN_BOX = 8;

constexpr GLenum MAX_TEXTURE_COORDS = 0x8871;
constexpr GLenum MAX_PROGRAM_ENV_PARAMETERS = 0x88B5;
constexpr GLenum PROGRAM_BINDING = 0x8677;

// Loads the matrix kept by glGetFloatv into the current matrix mode.
void loadMatrix(GLenum mode, const std::array<GLfloat, 16>& matrix)
{
    glMatrixMode(mode);
    glLoadMatrixf(matrix.data());
}

std::array<GLfloat, 16> matrixOf(GLenum which)
{
    std::array<GLfloat, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

// The matrices of every texture unit: the attribute stack keeps none.
KeptState keepMatrices()
{
    GLint units = 1;
    if (GL_ARB_multitexture_Flag)
        glGetIntegerv(GL_ARB_fragment_program_Flag ? MAX_TEXTURE_COORDS : GL_MAX_TEXTURE_UNITS_ARB, &units);
    GLint active = GL_TEXTURE0_ARB;
    if (GL_ARB_multitexture_Flag)
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    std::vector<std::array<GLfloat, 16>> textures;
    for (GLint unit = 0; unit < units; ++unit) {
        if (GL_ARB_multitexture_Flag)
            glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        textures.push_back(matrixOf(GL_TEXTURE_MATRIX));
    }
    if (GL_ARB_multitexture_Flag)
        glActiveTextureARB(GLenum(active));
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    const auto projection = matrixOf(GL_PROJECTION_MATRIX);
    const auto modelview = matrixOf(GL_MODELVIEW_MATRIX);
    return [textures, active, mode, projection, modelview] {
        for (size_t unit = 0; unit < textures.size(); ++unit) {
            if (GL_ARB_multitexture_Flag)
                glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
            loadMatrix(GL_TEXTURE, textures[unit]);
        }
        if (GL_ARB_multitexture_Flag)
            glActiveTextureARB(GLenum(active));
        loadMatrix(GL_PROJECTION, projection);
        loadMatrix(GL_MODELVIEW, modelview);
        glMatrixMode(GLenum(mode));
    };
}

// The bound program of an ARB program target and its environment
// parameters, which no attribute bit keeps.
KeptState keepProgramTarget(GLenum target)
{
    GLint program = 0, count = 0;
    glGetProgramivARB(target, PROGRAM_BINDING, &program);
    glGetProgramivARB(target, MAX_PROGRAM_ENV_PARAMETERS, &count);
    std::vector<std::array<GLfloat, 4>> parameters(size_t(std::max(count, 0)));
    for (size_t i = 0; i < parameters.size(); ++i)
        glGetProgramEnvParameterfvARB(target, GLuint(i), parameters[i].data());
    return [target, program, parameters] {
        for (size_t i = 0; i < parameters.size(); ++i)
            glProgramEnvParameter4fvARB(target, GLuint(i), parameters[i].data());
        glBindProgramARB(target, GLuint(program));
    };
}

KeptState keepGLState()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    std::vector<KeptState> kept{[] {
                                    glPopClientAttrib();
                                    glPopAttrib();
                                },
                                keepMatrices()};
    if (GL_ARB_vertex_program_Flag)
        kept.push_back(keepProgramTarget(GL_VERTEX_PROGRAM_ARB));
    if (GL_ARB_fragment_program_Flag)
        kept.push_back(keepProgramTarget(GL_FRAGMENT_PROGRAM_ARB));
    return keptTogether(std::move(kept));
}

// More changes of an array object's vertex arrays than the driver takes
// before it lays them out for arrays that change often (each in a buffer of
// its own), a layout it then keeps.
constexpr int ARRAY_CHANGES = 8;

// Brings the vertex arrays to the layout the driver keeps once they have
// changed a few times: draws of no vertex, each after a change of the vertex
// pointer, which draw and compile nothing. The show meets only that layout,
// as its frames come after the warm-up's; without this the first pass would
// compile its first frames' array draws for the layout of a cold start's
// first few draws, and the show's first frames would compile them again.
void settleVertexArrays()
{
    static const GLfloat nowhere[ARRAY_CHANGES][3] = {};
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (GL_ARB_vertex_buffer_object_Flag)
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const GLfloat* point : nowhere) {
        glVertexPointer(3, GL_FLOAT, 0, point);
        glDrawArrays(GL_POINTS, 0, 0);
    }
    glPopClientAttrib();
}

// The timeline with its effects, every loaded scene, the current camera and
// viewport size, the random generator and the image registry's clock.
KeptState keepShowState(EffectMgr& timeline)
{
    std::vector<KeptState> kept{timeline.keepState()};
    if (SG::SceneMgr::instance)
        kept.push_back(SG::SceneMgr::instance->keepState());
    if (CameraMgr::instance)
        kept.push_back(CameraMgr::instance->keepState());
    if (ImageMgr* images = ImageMgr::instance)
        kept.push_back([images, time = images->currentTime] { images->currentTime = time; });
    kept.push_back([seed = randomState()] { seedRandom(seed); });
    return keptTogether(std::move(kept));
}

// The frames to draw again after a pass: each that compiled, and the one
// before it, whose state it met.
std::vector<float> framesAgain(const std::vector<float>& times, const std::vector<bool>& compiled)
{
    std::vector<float> again;
    for (size_t i = 0; i < times.size(); ++i)
        if (compiled[i] || (i + 1 < times.size() && compiled[i + 1]))
            again.push_back(times[i]);
    return again;
}

} // namespace

namespace TimelineWarmUp {

std::vector<float> frameTimes(const EffectMgr& timeline)
{
    std::vector<float> times;
    for (const ListNode* node = timeline.getPending().first; node; node = node->next) {
        const Effect* effect = static_cast<const Effect*>(node->value);
        addWindowFrames(times, effect->getStart(), effect->getEnd());
        // A camera seen again draws what its first change drew; the one in
        // force at the start is drawn by the window's frames.
        if (const SceneEffect* scene = dynamic_cast<const SceneEffect*>(effect)) {
            std::set<std::string> seen;
            for (const CameraSyncroEntry& change : scene->getSyncro()) {
                if (change.time <= effect->getStart())
                    seen = {change.camera};
                else if (seen.insert(change.camera).second)
                    addWindowFrames(times, change.time, effect->getEnd());
            }
        }
    }
    std::sort(times.begin(), times.end());
    // Frames closer than half a frame draw the same.
    std::vector<float> kept;
    for (float time : times)
        if (kept.empty() || time - kept.back() >= FRAME * 0.5f)
            kept.push_back(time);
    return kept;
}

void drawFrames(EffectMgr& timeline, const std::vector<float>& times, int passes, std::chrono::milliseconds compiling)
{
    // An effect that expires in a frame waits again instead of going, so
    // that what the timeline held is there to put back.
    const bool keptExpired = timeline.keepsExpired();
    timeline.setKeepExpired(true);
    settleVertexArrays();
    const KeptState shown = keepShowState(timeline);
    ImageMgr* images = ImageMgr::instance;
    std::vector<float> drawn = times;
    for (int pass = 0; pass < passes && !drawn.empty(); ++pass) {
        std::vector<bool> compiled(drawn.size(), false);
        const KeptState glState = keepGLState();
        // The driver compiles for the state of a draw, not for the pixels it
        // covers: a few pixels in a corner are enough. The effects clear the
        // whole buffer (clearWholeBuffer), as a box would make the driver
        // clear with programs of its own that the show never needs.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, DRAWN_BOX, DRAWN_BOX);
        for (size_t i = 0; i < drawn.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (images)
                images->currentTime = drawn[i];
            timeline.update(drawn[i]);
            timeline.render();
            // Programs are compiled as the draws are made, on this thread.
            compiled[i] = std::chrono::steady_clock::now() - start > compiling;
            // Handed to the driver frame by frame, as a swap would: unflushed,
            // the draws of every frame pile up in one batch of the driver's
            // (tens of megabytes under llvmpipe) that the show never needs.
            glFlush();
        }
        glFinish();
        shown();
        glState();
        if (RenderTargetMgr::instance)
            RenderTargetMgr::instance->clearPictures();
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawn = framesAgain(drawn, compiled);
    }
    timeline.setKeepExpired(keptExpired);
}

void warmUp(EffectMgr& timeline)
{
    // The second pass meets what the show will: everything made by the
    // first draws, with the effects and scenes put back as loaded.
    drawFrames(timeline, frameTimes(timeline), 2);
}

} // namespace TimelineWarmUp
