#pragma once

#include "core/List.h"
#include "math/Vector3.h"

#include <cstddef>
#include <vector>

namespace SG {

struct GridPoint {
    Vector3 position;
    Vector3 normal;
    float value = 0.0f;
};

// A scalar field sampled on n × n × n cells spanning [−16, 16]³ and its
// iso-surface by marching cubes. Storage is sized once, by build.
class MetaballGrid {
public:
    static constexpr float EXTENT = 16.0f;
    // Above this the grid would take hundreds of megabytes.
    static constexpr int MAX_CELLS_PER_AXIS = 64;

    using VertexSink = void (*)(void* user, const Vector3& position, const Vector3& normal);

    // False, leaving the grid as it was, for n outside 1..MAX_CELLS_PER_AXIS.
    bool build(int n);
    // Every point's value and normal from the shapes (MetaShape pointers).
    void evaluate(const List& shapes);
    // The surface at the level as GL triangles; the triangle count.
    int polygonize(float iso) const;
    // The same triangles handed to the sink vertex by vertex, in drawing order.
    int march(float iso, VertexSink sink, void* user) const;

    int getCellsPerAxis() const { return cellsPerAxis; }
    GridPoint& point(int i, int j, int k) { return points[(i * (cellsPerAxis + 1) + j) * (cellsPerAxis + 1) + k]; }
    const GridPoint& pointAt(int index) const { return points[size_t(index)]; }
    int pointCount() const { return int(points.size()); }
    int cellCount() const { return int(cells.size()); }

private:
    struct Cell {
        const GridPoint* corner[8];
    };

    int cellsPerAxis = 0;
    std::vector<GridPoint> points;
    std::vector<Cell> cells;
};

} // namespace SG
