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

// A frame that takes this long has compiled a program.
constexpr std::chrono::milliseconds COMPILING{50};

// Updates and draws the timeline at each time into a small box of the
// current draw buffer, which is cleared afterwards, the times over up to
// `passes` times: another pass only after one of whose frames took as long
// as a compile, since what a draw compiles hangs also on what was drawn
// before it. Effects that expire meanwhile wait again, whether or not the
// timeline keeps expired effects. After each pass the effects, the scenes,
// the cameras and their viewport size, the random generator, the image
// registry's clock and the OpenGL state are as before, and the render
// targets' pictures as when they were made.
void drawFrames(EffectMgr& timeline, const std::vector<float>& times, int passes = 1,
                std::chrono::milliseconds compiling = COMPILING);

// What start-up draws unseen, so that the show's frames compile nothing:
// the frames of every window in two passes, the second only when the first
// compiled (see drawFrames). Its frames a tenth of a second in reach what a
// window's first updates set going, so no shader is drawn on its own: that
// compiled programs for states no draw of the show has.
void warmUp(EffectMgr& timeline);

} // namespace TimelineWarmUp
