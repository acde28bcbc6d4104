#pragma once

#include "effects/BrushEffect.h"

#include <vector>

// Stamps a brush along a timed Hermite spline into the destination alpha,
// up to the time elapsed in the effect, then draws the image over the
// overlay in the draw mode; the stroke is left in the alpha channel.
class HermiteBrush : public BrushEffect {
public:
    struct SplinePoint {
        float x, y;
        float tangentX, tangentY;
        float time; // seconds from the effect's start
    };

    // The most stamps the loader lets a segment have, and a frame draw.
    static constexpr int MAX_SEG_DIVS = 4096;
    static constexpr int MAX_STAMPS = 100000;

    HermiteBrush();
    ~HermiteBrush() override;

    bool write(std::ostream& out, int indent) const override;
    bool init() override;
    bool release() override;
    void update(float time) override;
    void render() override;

    // Keeps the points in time order; a point goes after those of equal time.
    void addPoint(float x, float y, float time);
    void computeTangents();
    const std::vector<SplinePoint>& getPoints() const { return points; }
    // The stamp centres of the stroke up to the elapsed time, in order.
    std::vector<float> stampCentres() const;

    int numSegDivs = 20;
    float tension = 1.0f;
    float bias = 1.0f;
    float elapsed = 0.0f;
    float brushSize = 128.0f;
    float color[4] = {1, 1, 1, 1};

private:
    template <class Visit>
    void walkSpline(Visit visit) const;

    std::vector<SplinePoint> points;
};

// Reads "HermiteBrush {" blocks with their "Spline {" points; a segment of
// no stamps or more than MAX_SEG_DIVS is refused; an unknown line throws.
class HermiteBrushLoader : public BrushEffectLoader {
public:
    HermiteBrushLoader() : BrushEffectLoader("HermiteBrush") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;

private:
    void readSpline(std::istream& in, HermiteBrush& brush);
};
