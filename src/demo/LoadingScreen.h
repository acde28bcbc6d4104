#pragma once

#include "render/Ref.h"

// The loading picture shown grey while the scripts load, one tile of it
// lighting up, in shuffled order, per progress call.
class LoadingScreen {
public:
    struct Tile {
        float x, y, w, h; // screen rectangle in the 640 by 480 space, y up
        float s, t;       // texel position in the rectangle texture
    };
    static constexpr int SLOTS = 328;
    static constexpr const char* PICTURE = "demo_loading.jpg";

    static int columns();
    static int rows();
    // The table in row order; the slots past rows × columns stay zero.
    static void buildTiles(Tile (&table)[SLOTS]);
    // Exchanges slot a with slot a + k, k drawn from the show's generator.
    static void shuffle(Tile (&table)[SLOTS]);

    // Table, shuffle, picture, and a cleared first frame.
    void setup(bool present);
    // One more tile lit; the frame presented. Leaves the default GL state.
    void progress();
    // Gives the picture back to the image registry.
    void release();

    const Tile* table() const { return tiles; }
    int ticks() const { return loadingTicks; }
    bool hasPicture() const { return !texture.isNull(); }

private:
    void draw();

    Tile tiles[SLOTS] = {};
    int loadingTicks = 0;
    Ref texture;
};
