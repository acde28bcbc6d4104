#pragma once

#include "effects/ImageEffect.h"
#include "math/Vector3.h"

#include <vector>

// The image rectangle cut into a grid of tiles that start scattered away
// from a point, each turned by a random angle, and fly into place as the
// envelope "Closure" goes from 0 to 1. Only the tiles are drawn.
class BlocksEffect : public ImageEffect {
public:
    // Corners 0 top-right, 1 top-left, 2 bottom-left, 3 bottom-right.
    struct Block {
        float texCoord[4][2];
        Vector3 current[4];
        Vector3 scattered[4];
        Vector3 home[4];
        Vector3 direction;
        Vector3 centre;
        float startAngle;
        float angle;
    };

    // The most tiles init builds; a larger grid is clamped.
    static constexpr int MAX_BLOCKS = 65536;

    BlocksEffect();
    ~BlocksEffect() override;

    bool write(std::ostream& out, int indent) const override;
    // Builds the tiles (none for a side below 1), drawing one random factor
    // per tile.
    bool init() override;
    bool release() override;
    void update(float time) override;
    void render() override;

    // Takes ownership; a previous envelope is deleted.
    void setClosureTrack(Envelope* envelope);
    const Envelope* getClosureTrack() const { return closureTrack; }
    const std::vector<Block>& getBlocks() const { return blocks; }

    int rows = 4;
    int cols = 4;
    Vector3 position;
    float distance = 1.0f;

private:
    std::vector<Block> blocks;
    Envelope* closureTrack = nullptr;
};

// The image keys, then the grid's; an unknown line throws.
class BlocksEffectLoader : public ImageEffectLoader {
public:
    BlocksEffectLoader() : ImageEffectLoader("Blocks") {}

    Effect* create() override;
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override;
};
