#pragma once

#include <vector>

class EffectMgr;

// The first frames of every effect's window, drawn behind the loading screen
// and never shown, so that what a window's first frame compiles or
// uploads (programs for new state, textures, buffers) is ready before the
// show starts. It leaves the effects and their scenes as those frames left
// them: the caller loads the timeline anew before the show plays.
namespace TimelineWarmUp {

// Show times to draw, ascending: the first two frames of each effect's
// window, and of each camera change of a scene effect.
std::vector<float> frameTimes(const EffectMgr& timeline);

// Updates and draws the timeline at each time into the current draw buffer,
// which is cleared afterwards; the OpenGL state is as before.
void drawFrames(EffectMgr& timeline, const std::vector<float>& times);

} // namespace TimelineWarmUp
