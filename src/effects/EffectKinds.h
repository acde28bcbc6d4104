#pragma once

#include <vector>

class EffectLoader;

// One new loader of every effect kind built, in the order the effect script
// loader registers them: Blocks, Flash, Image, Invert, Lines, Stream,
// TextFade, Tunnel, ClearBuffer, Scene, ChangeViewport, ChangeDrawBuffer,
// HermiteBrush, DissolveBrush, Text, Diffusion, SplineBrush, PostProcessing,
// Blur, Glow. The caller owns them.
std::vector<EffectLoader*> createEffectLoaders();
