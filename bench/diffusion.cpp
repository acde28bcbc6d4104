// One diffusion frame (grid recomputed from an animated scale, then drawn)
// at 16, 64 and 128 quads per side, beside two floors: one plain full-screen
// image draw of the same opaque picture, and the same grid of 128 quads a
// side in the effect's overlay state, drawn as quads from buffer objects by
// bare GL calls, its texture coordinates written into their buffer every
// frame.
#include "GLBenchContext.h"
#include "PlainImageFloor.h"
#include "anim/Envelope.h"
#include "effects/DiffusionEffect.h"
#include "effects/EffectOverlay.h"
#include "effects/ImageEffect.h"
#include "render/DrawMode.h"

#include <sstream>
#include <vector>

namespace {

// SIZE is both the side of the bench window and the side of the opaque picture.
constexpr int SIZE = 512;

void BM_PlainImageDraw(benchmark::State& state)
{
    // haveBenchContext caches its result, so if the window or context fails once, every GL bench
    // skips.
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    ImageEffect effect;
    coverOverlay(effect, opaquePicture(SIZE));
    timeFrames(state, [&] {
        effect.render();
        finishDrawing();
    });
    // Drops the effect's reference to the shared picture before the effect goes out of scope.
    effect.setImage(Ref());
}
BENCHMARK(BM_PlainImageDraw)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The effect as the frame bench draws it: DEFORM_5 over the picture, its
// x scale animated.
void setUpSwirl(DiffusionEffect& effect, int resolution)
{
    effect.setImage(opaquePicture(SIZE));
    effect.resolution = resolution;
    effect.deformType = 4; // DEFORM_5, the swirl
    // Keys are read as value, time, then shape: the scale goes from 0 at time 0 to 1 at time 10,
    // which the frame bench reaches after 500 frames of 0.02.
    Envelope* scale = new Envelope;
    std::istringstream keys("{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 1 10 3 0 0 0 0 0 0 0\nBehaviors 2 2\n}\n");
    scale->load(keys);
    effect.setTrack(1, scale);
    effect.init();
}

void BM_DiffusionFrame(benchmark::State& state)
{
    if (!haveBenchContext(SIZE, SIZE)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    DiffusionEffect effect;
    setUpSwirl(effect, int(state.range(0)));
    float time = 0.0f;
    // Time advances on the untimed first frame too, so every frame evaluates the envelope at a new
    // time and recomputes the grid.
    timeFrames(state, [&] {
        time += 0.02f;
        effect.update(time);
        effect.render();
        finishDrawing();
    });
}
BENCHMARK(BM_DiffusionFrame)->UseRealTime()->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_DiffusionGridFloor(benchmark::State& state)
{
    // This floor also needs the buffer-object extension, whose flag initExtensions sets.
    if (!haveBenchContext(SIZE, SIZE) || !GL_ARB_vertex_buffer_object_Flag) {
        state.SkipWithError("no OpenGL context with buffer objects");
        return;
    }
    DiffusionEffect effect;
    setUpSwirl(effect, int(state.range(0)));
    // One update at time 0.5 fills the grid; the floor then draws those fixed coordinates every
    // frame.
    effect.update(0.5f);
    // N quads a side need M = N + 1 points a side: for 128 that is 129 by 129, 16641 points.
    const int N = effect.resolution, M = N + 1;
    std::vector<float> coords, positions;
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j) {
            const float* point = effect.gridPoint(i, j);
            coords.insert(coords.end(), {point[0], point[1]});
            positions.insert(positions.end(), {float(i) / float(N), float(j) / float(N)});
        }
    std::vector<GLuint> corners;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            // Point (i, j) is stored at i * M + j, and c1 is the same point in the next row; for M
            // = 129 the first quad is 0, 129, 130, 1.
            const GLuint c0 = GLuint(i * M + j), c1 = c0 + GLuint(M);
            corners.insert(corners.end(), {c0, c1, c1 + 1, c0 + 1});
        }
    GLuint buffers[3];
    glGenBuffersARB(3, buffers);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[0]);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(positions.size() * sizeof(float)), positions.data(),
        GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[1]);
    // Only the texture coordinates are rewritten each frame, so only their buffer is marked
    // dynamic.
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(coords.size() * sizeof(float)), coords.data(),
        GL_DYNAMIC_DRAW_ARB);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[2]);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(corners.size() * sizeof(GLuint)), corners.data(),
        GL_STATIC_DRAW_ARB);
    Image* picture = effect.getImage().as<Image>();
    timeFrames(state, [&] {
        beginEffectOverlay({0, 1, 0, 1, -1, 1}, OVERLAY_KEEP_CULL);
        setBlendMode(NORMAL);
        glColor4fv(effect.color);
        picture->bind(GL_TEXTURE0_ARB);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[1]);
        // The coordinates are uploaded every frame even though they do not change, so the cost of
        // writing them is counted.
        glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(coords.size() * sizeof(float)), coords.data());
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[0]);
        glVertexPointer(2, GL_FLOAT, 0, nullptr);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[2]);
        glDrawElements(GL_QUADS, GLsizei(corners.size()), GL_UNSIGNED_INT, nullptr);
        // While an array buffer is bound, GL reads client array pointers as offsets into it, so
        // both are unbound before other code draws.
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        picture->unbind(GL_TEXTURE0_ARB);
        glDisable(GL_BLEND);
        endEffectOverlay(OVERLAY_KEEP_CULL);
        finishDrawing();
    });
    // The buffers live only for this bench and are deleted once timing is done.
    glDeleteBuffersARB(3, buffers);
}
BENCHMARK(BM_DiffusionGridFloor)->UseRealTime()->Arg(128)->Unit(benchmark::kMicrosecond);

} // namespace
