#pragma once

#include <chrono>
#include <vector>

class EffectMgr;

// The first frames of every effect's window, drawn behind the loading screen
// and never shown, so that what a window's first frame compiles or
// uploads (programs for new state, textures, buffers) is ready before the
// show starts. Everything the frames change is put back afterwards, so the
// show draws what it would have drawn without them.
namespace TimelineWarmUp {

// Show times to draw, ascending: the first two frames of each effect's
// window and of a scene effect's first change to each of its cameras, and
// a frame a tenth of a second after each.
std::vector<float> frameTimes(const EffectMgr& timeline);

// A frame that takes this long has compiled a program, or done first-use
// work (an upload) after which its draws may meet other state.
constexpr std::chrono::milliseconds COMPILING{20};

// Updates and draws the timeline at each time into a small box of the
// current draw buffer, which is cleared afterwards, in up to `passes`
// passes. A pass after the first draws only the frames of the pass before
// that took as long as a compile, each with the frame before it, whose
// state it meets: what a draw compiles hangs also on what was drawn before
// it and on what the first draws made (textures, buffers), so such a frame
// may compile again, for the state the show will meet. Effects that expire
// meanwhile wait again, whether or not the timeline keeps expired effects.
// Before the first pass the vertex arrays are brought, by draws of nothing,
// to the layout the driver keeps once they have changed a few times, which
// is the one the show's frames meet after the warm-up's.
// After each pass the effects, the scenes, the cameras and their viewport
// size, the random generator, the image registry's clock and the OpenGL
// state are as before, and the render targets' pictures as when they were
// made.
void drawFrames(EffectMgr& timeline, const std::vector<float>& times, int passes = 1,
                std::chrono::milliseconds compiling = COMPILING);

// What start-up draws unseen, so that the show's frames compile nothing:
// the frames of every window, and a second pass over those of them that
// compiled (see drawFrames). Its frames a tenth of a second in reach what a
// window's first updates set going, so no shader is drawn on its own: that
// compiled programs for states no draw of the show has.
void warmUp(EffectMgr& timeline);

} // namespace TimelineWarmUp
