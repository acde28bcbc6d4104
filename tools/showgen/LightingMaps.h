#pragma once

class Picture;

// The per-pixel lighting shaders' maps, in the show's lighting.shader.
// attenuation: 1 − (x² + y²) across the light's sphere, x and y from −1 at
// the left and top edges to 1 at the right and bottom; 0 on the border.
void drawAttenuation(Picture& picture);
// attenuation_z (one row): z² along the light's sphere, 1 at both ends.
void drawAttenuationDepth(Picture& picture);
// spot: the cone's cross-section, 1 on its axis fading to 0 at its edge.
void drawSpotCone(Picture& picture);
// bumps: a tangent-space normal map of rounded studs on a tiling grid,
// (x, y, z) stored as (r, g, b) = 0.5 + 0.5 · (x, y, z).
void drawBumpNormals(Picture& picture);
