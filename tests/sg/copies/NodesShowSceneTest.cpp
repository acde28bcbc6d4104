// The sample show's octree segment scene, loaded as its Scene effect loads
// it: the tile that the array repeats is a node of the scene too, drawn
// wherever it stands, so it must stand inside none of the copies, where it
// would show through a copy that turns and swells without it.
#include "sg/ShowSceneFixture.h"

#include "sg/copies/Array.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class NodesShowSceneTest : public ShowSceneTest {
protected:
    void SetUp() override
    {
        ShowSceneTest::SetUp();
        loadShowScene("data/shader/nodes.shader", "data/scene/nodes.scene");
    }
};

TEST_F(NodesShowSceneTest, TheRepeatedTileStandsInsideNoCopy)
{
    auto* tiles = dynamic_cast<SG::Array*>(scene->getRoot()->find("tiles"));
    ASSERT_NE(tiles, nullptr);
    SG::Group* tile = tiles->getCloneNode();
    ASSERT_NE(tile, nullptr);
    scene->update(131.0f);

    List drawn;
    scene->getRoot()->collectAll(drawn);
    bool tileDrawn = false;
    for (ListNode* entry = drawn.first; entry; entry = entry->next)
        tileDrawn = tileDrawn || entry->value == tile;
    drawn.freeNodes();
    if (!tileDrawn)
        return;
    // Each copy's centre, in the array's frame (the grid itself does not turn).
    const Vector3& at = tile->worldPosition;
    const Vector3& origin = tiles->worldPosition;
    auto part = [](const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    for (int z = 0; z < tiles->count[2]; ++z)
        for (int y = 0; y < tiles->count[1]; ++y)
            for (int x = 0; x < tiles->count[0]; ++x) {
                const int grid[3] = {x, y, z};
                float gap[3], square = 0.0f;
                for (int axis = 0; axis < 3; ++axis) {
                    float step = part(tiles->offset, axis);
                    float centre = 0.5f * step + (float(grid[axis]) - 0.5f * float(tiles->count[axis])) * step;
                    gap[axis] = part(at, axis) - part(origin, axis) - centre;
                    square += gap[axis] * gap[axis];
                }
                EXPECT_GT(square, 1.0f) << "the tile stands in the copy " << x << ' ' << y << ' ' << z;
            }
}

} // namespace
