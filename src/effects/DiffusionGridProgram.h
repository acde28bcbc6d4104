#pragma once

#include <vector>

class Image;

// The diffusion grid drawn as one quad: a fragment program finds each
// pixel's grid cell and the triangle of it that GL would draw (corners
// 0 1 2 or 0 2 3), and interpolates that triangle's texture coordinates,
// read from a float texture of the grid points. The pixels are those of the
// grid's triangles; the rasteriser's cost no longer grows with the grid.
class DiffusionGridProgram {
public:
    ~DiffusionGridProgram();

    // True where the program gives the triangles' pixels: fragment programs
    // are there, the picture is a 2-D texture of one filter and no mipmaps,
    // modulated by the colour, with no generated coordinates, and no fog is
    // on.
    static bool suits(const Image* picture);

    // Takes the grid of (N + 1) by (N + 1) (s, t) pairs as it is now.
    void setGrid(const std::vector<float>& grid, int resolution);
    // Draws the unit square with the picture bound to unit 0, in the current
    // colour. False when the program could not be made, float textures
    // missing or refused (nothing drawn then).
    bool draw();
    // Frees the program and the grid texture.
    void release();

private:
    bool make();

    unsigned program = 0;
    unsigned gridTexture = 0;
    int gridSide = 0; // the texture's points per side; 0 without a grid
    bool failed = false;
};
