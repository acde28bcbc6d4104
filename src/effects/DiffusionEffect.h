#pragma once

#include "effects/Effect.h"
#include "effects/EffectLoader.h"
#include "render/Ref.h"

#include <vector>

class Envelope;

// The viewport covered by a grid of quads whose texture coordinates are
// warped by one of ten formulas, scaled by two (animatable) strengths.
class DiffusionEffect : public Effect {
public:
    // The most quads per side init makes; a larger resolution is clamped.
    static constexpr int MAX_RESOLUTION = 256;
    // The words of "DeformType ": DEFORM_0 is none (-1), DEFORM_k is k - 1.
    static constexpr int DEFORM_NONE = -1;

    DiffusionEffect();
    ~DiffusionEffect() override;

    bool write(std::ostream& out, int indent) const override;
    // Makes the grid (none below one quad per side); computed once here
    // unless a scale is animated.
    bool init() override;
    bool release() override;
    void update(float time) override;
    void render() override;

    void setImage(const Ref& handle);
    const Ref& getImage() const { return image; }

    // The envelopes in reading order, with their script keys and log names.
    static constexpr int TRACK_COUNT = 3;
    static const char* const trackKeys[TRACK_COUNT];
    static const char* const trackNames[TRACK_COUNT];
    const Envelope* getTrack(int index) const { return tracks[index]; }
    // Takes ownership; a previous envelope is deleted.
    void setTrack(int index, Envelope* envelope);

    // Recomputes every grid point from the scales and the texture window.
    void computeGrid();
    // The texture coordinate (s, t) of grid point (i, j); null without a grid.
    const float* gridPoint(int i, int j) const;

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float color[4] = {0.9f, 0.9f, 0.9f, 0.9f};
    int resolution = 10;
    int deformType = 0;
    float texRect[4] = {0, 0, 1, 1};

private:
    // The grid's quads as corner indices, drawn in one mode.
    struct GridCorners {
        unsigned mode = 0; // GL_TRIANGLES or GL_QUADS
        std::vector<unsigned> indices;
        unsigned buffer = 0; // made on first use
    };
    // The positions and quad corners of the grid's points, from the resolution.
    void buildQuads();
    // The grid in buffer objects: positions and corners made once, the
    // texture coordinates written over in place when the grid has changed.
    // False without buffer objects (the arrays are drawn from memory then).
    bool bindGridBuffers(GridCorners& corners);
    void deleteGridBuffers();

    Ref image;
    // alpha, scale x, scale y
    Envelope* tracks[TRACK_COUNT] = {};
    std::vector<float> grid; // (N + 1) by (N + 1) pairs, i along x
    std::vector<float> positions; // (i / N, j / N), laid out as the grid
    // Filled polygons: two triangles a quad; outlined or as points: the quads.
    GridCorners filledCorners, outlinedCorners;
    unsigned positionBuffer = 0, coordBuffer = 0;
    bool coordsChanged = true; // since the coordinate buffer was written
};

// Reads "Diffusion {" blocks; an unknown line throws.
class DiffusionEffectLoader : public EffectLoader {
public:
    DiffusionEffectLoader() : EffectLoader("Diffusion") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
