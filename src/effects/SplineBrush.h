#pragma once

#include "effects/BrushEffect.h"

// Paints a brush stroke along a path of two envelopes (x and y over time)
// into the destination alpha, from the path's start up to the show time,
// then draws the image over the whole overlay where the stroke is not.
class SplineBrush : public BrushEffect {
public:
    // The most stamps one frame draws.
    static constexpr int MAX_STAMPS = 100000;

    SplineBrush();
    ~SplineBrush() override;

    bool write(std::ostream& out, int indent) const override;
    bool release() override;
    void update(float time) override;
    void render() override;

    // brush size, path x, path y
    static constexpr int TRACK_COUNT = 3;
    const Envelope* getTrack(int index) const { return tracks[index]; }
    // Takes ownership; a previous envelope is deleted.
    void setTrack(int index, Envelope* envelope);

    // The stamp centres of the stroke up to the current time, in order.
    int stampCount() const;

    float pathIncrTime = 0.1f;
    float currentTime = 0.0f;
    float color[4] = {1, 1, 1, 1};
    float brushSize = 32.0f;

private:
    // Calls visit(x, y) for each stamp; the count drawn.
    template <class Visit>
    int walkPath(Visit visit) const;

    Envelope* tracks[TRACK_COUNT] = {};
};

// Reads "SplineBrush {" blocks; an unknown line throws.
class SplineBrushLoader : public BrushEffectLoader {
public:
    SplineBrushLoader() : BrushEffectLoader("SplineBrush") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
