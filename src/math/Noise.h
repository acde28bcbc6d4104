#pragma once

#include "core/Singleton.h"

// Gradient noise in one, two and three dimensions and its turbulence sum.
// The lattice repeats every 256 units; before init every value is 0.
class Noise : public Singleton<Noise> {
public:
    static constexpr int B = 4096;        // gradients per table
    static constexpr int COPY = B + 2;    // entries copied after the table
    static constexpr int SIZE = B + COPY; // 8194
    static constexpr int MASK = 0xff;     // lattice mask
    static constexpr int OFFSET = 4096;   // keeps coordinates positive

    Noise();
    ~Noise() override;

    void init(unsigned int seed);

    float noise1(float x) const;
    float noise2(float x, float y) const;
    float noise3(float x, float y, float z) const;
    float turbulence(float x, float y, float z, float freq) const;

    int perm[SIZE];
    float g3[SIZE][3];
    float g2[SIZE][2];
    float g1[SIZE];

private:
    // The permuted lattice indices of a cell's four corners in x and y.
    struct Corners {
        int b00, b10, b01, b11;
    };

    static void setup(float v, int& b0, int& b1, float& r0, float& r1);
    Corners corners(int bx0, int bx1, int by0, int by1) const;
};
