#pragma once

// The type number of each effect kind, given to the Effect constructor:
// the keywords in alphabetical order, then Blur and Glow.
enum EffectType {
    EFFECT_BLOCKS = 0,         // "Blocks"
    EFFECT_CHANGE_DRAW_BUFFER, // "ChangeDrawBuffer"
    EFFECT_CHANGE_VIEWPORT,    // "ChangeViewport"
    EFFECT_CLEAR_BUFFER,       // "ClearBuffer"
    EFFECT_DIFFUSION,          // "Diffusion"
    EFFECT_DISSOLVE_BRUSH,     // "DissolveBrush"
    EFFECT_FLASH,              // "Flash"
    EFFECT_HERMITE_BRUSH,      // "HermiteBrush"
    EFFECT_IMAGE,              // "Image"
    EFFECT_INVERT,             // "Invert"
    EFFECT_LINES,              // "Lines"
    EFFECT_POST_PROCESSING,    // "PostProcessing"
    EFFECT_SCENE,              // "Scene"
    EFFECT_SPLINE_BRUSH,       // "SplineBrush"
    EFFECT_STREAM,             // "Stream"
    EFFECT_TEXT,               // "Text"
    EFFECT_TEXT_FADE,          // "TextFade"
    EFFECT_TUNNEL,             // "Tunnel"
    EFFECT_BLUR,               // "Blur"
    EFFECT_GLOW,               // "Glow"
    EFFECT_TYPE_COUNT
};
