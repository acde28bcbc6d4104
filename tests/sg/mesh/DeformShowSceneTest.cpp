// The sample show's deform scene, loaded and updated frame by frame as its
// Scene effect updates it: the generated shapes keep a vertex of their own
// per face, so a corner or an edge is several vertices at one place, and a
// deformer that moves them apart opens the shape along its edges.
#include "sg/ShowSceneFixture.h"

#include "math/Noise.h"
#include "mesh/Mesh.h"
#include "sg/mesh/DeformMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

class DeformShowSceneTest : public ShowSceneTest {
protected:
    void SetUp() override
    {
        ShowSceneTest::SetUp();
        // The show seeds the noise from the clock; any seed roughens the ball.
        Noise::instance->init(1234);
        loadShowScene("data/shader/deform.shader", "data/scene/deform.scene");
    }
};

// The vertices of the source that lie at one place, in groups of two or more.
std::vector<std::vector<int>> coincidentVertices(const Mesh& source)
{
    std::map<std::tuple<long, long, long>, std::vector<int>> places;
    for (int i = 0; i < source.vertexCount(); ++i) {
        const float* p = source.vertices[i].position;
        places[{std::lround(p[0] * 1e4f), std::lround(p[1] * 1e4f), std::lround(p[2] * 1e4f)}].push_back(i);
    }
    std::vector<std::vector<int>> groups;
    for (auto& place : places)
        if (place.second.size() > 1)
            groups.push_back(place.second);
    return groups;
}

// The widest gap, over every group, between the group's deformed vertices.
float widestGap(const Mesh& mesh, const std::vector<std::vector<int>>& groups)
{
    float widest = 0.0f;
    for (const auto& group : groups) {
        const float* first = mesh.vertices[group[0]].position;
        for (int i : group) {
            const float* p = mesh.vertices[i].position;
            widest = std::fmax(widest, std::hypot(p[0] - first[0], p[1] - first[1], p[2] - first[2]));
        }
    }
    return widest;
}

TEST_F(DeformShowSceneTest, EveryShapeStaysClosedOverTheSegment)
{
    struct Shape {
        const char* name;
        SG::DeformMesh* node;
        std::vector<std::vector<int>> groups;
    };
    std::vector<Shape> shapes;
    for (const char* name : {"deform.column", "deform.ball", "deform.slab"}) {
        auto* node = dynamic_cast<SG::DeformMesh*>(scene->getRoot()->find(name));
        ASSERT_NE(node, nullptr) << name;
        ASSERT_NE(node->getSource(), nullptr) << name;
        shapes.push_back({name, node, coincidentVertices(*node->getSource())});
        EXPECT_FALSE(shapes.back().groups.empty()) << name;
    }
    // Frame by frame at 30 frames a second: a deformer may read the normals
    // of the frame before.
    for (int frame = 0; frame <= 8 * 30; ++frame) {
        float time = 136.0f + float(frame) / 30.0f;
        scene->update(time);
        if (frame % 15 != 0)
            continue;
        for (const Shape& shape : shapes)
            EXPECT_LT(widestGap(*shape.node->getMesh(), shape.groups), 1e-3f) << shape.name << " at " << time;
    }
}

} // namespace
