/*
 * Samples a summed field of shapes on a cubic lattice and extracts the surface where it crosses a
 * level, by marching cubes. build lays out the points and cells, with each cell pointing at its
 * eight corner points. evaluate sums the shapes into every point. march classifies each cell's
 * corners, places vertices on the crossed edges and passes the triangles to a callback, which
 * polygonize sends to GL. build must run first, and evaluate must run before march.
 */
#include "sg/metaballs/MetaballGrid.h"

#include "sg/metaballs/MetaShape.h"
#include "sg/metaballs/MetaballTables.h"

#include <GL/gl.h>

#include <cstddef>

namespace SG {

namespace {

// Corner c of a cell at (i, j, k) lies at (i, j, k) + this.
const int cornerOffset[8][3] = {
    {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0},
};

void glSink(void*, const Vector3& position, const Vector3& normal)
{
    glNormal3f(normal.x, normal.y, normal.z);
    glVertex3f(position.x, position.y, position.z);
}

Vector3 lerp(const Vector3& a, const Vector3& b, float mu)
{
    return Vector3(a.x + mu * (b.x - a.x), a.y + mu * (b.y - a.y), a.z + mu * (b.z - a.z));
}

} // namespace

bool MetaballGrid::build(int n)
{
    if (n < 1 || n > MAX_CELLS_PER_AXIS)
        return false;
    cellsPerAxis = n;
    int side = n + 1;
    // For n = 4 this gives side 5, 125 points and spacing 2·16/4 = 8, so the coordinates run −16,
    // −8, 0, 8, 16 on each axis.
    points.assign(size_t(side) * side * side, GridPoint());
    float spacing = 2.0f * EXTENT / float(n);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (int k = 0; k < side; ++k)
                point(i, j, k).position =
                    Vector3(i * spacing - EXTENT, j * spacing - EXTENT, k * spacing - EXTENT);
    // Cells hold raw pointers into points, so they are re-pointed here after every assign;
    // resizing points without this loop would leave them dangling.
    cells.resize(size_t(n) * n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                Cell& cell = cells[(size_t(i) * n + j) * n + k];
                for (int c = 0; c < 8; ++c)
                    cell.corner[c] = &point(i + cornerOffset[c][0], j + cornerOffset[c][1], k + cornerOffset[c][2]);
            }
    return true;
}

void MetaballGrid::evaluate(const List& shapes)
{
    // The normal is reset to zero and then passed, with the position, to every shape's field call.
    for (GridPoint& p : points) {
        p.value = 0.0f;
        p.normal = Vector3();
    }
    for (ListNode* node = shapes.first; node; node = node->next) {
        const MetaShape* shape = static_cast<const MetaShape*>(node->value);
        for (GridPoint& p : points)
            p.value += shape->field(p.position, p.normal);
    }
}

int MetaballGrid::polygonize(float iso) const
{
    glBegin(GL_TRIANGLES);
    int count = march(iso, glSink, nullptr);
    glEnd();
    return count;
}

int MetaballGrid::march(float iso, VertexSink sink, void* user) const
{
    Vector3 vertex[12];
    Vector3 normal[12];
    int triangles = 0;
    for (const Cell& cell : cells) {
        int index = 0;
        // Bit c is set for each corner below the level, which gives a case from 0 to 255.
        for (int c = 0; c < 8; ++c)
            if (cell.corner[c]->value < iso)
                index |= 1 << c;
        int mask = metaballEdgeTable[index];
        if (mask == 0)
            continue;
        for (int e = 0; e < 12; ++e) {
            if (!(mask & (1 << e)))
                continue;
            const GridPoint& a = *cell.corner[metaballEdgeCorners[e][0]];
            const GridPoint& b = *cell.corner[metaballEdgeCorners[e][1]];
            // mu places the vertex where the straight line between the two corner values meets the
            // level: values 0.2 and 0.8 at level 0.5 give mu = 0.5, the edge's midpoint.
            float mu = (iso - a.value) / (b.value - a.value);
            vertex[e] = lerp(a.position, b.position, mu);
            normal[e] = lerp(a.normal, b.normal, mu).normalize();
        }
        const int* row = metaballTriangleTable[index];
        for (int t = 0; row[t] >= 0; t += 3) {
            // The table's order reversed.
            sink(user, vertex[row[t]], normal[row[t]]);
            sink(user, vertex[row[t + 2]], normal[row[t + 2]]);
            sink(user, vertex[row[t + 1]], normal[row[t + 1]]);
            ++triangles;
        }
    }
    return triangles;
}

} // namespace SG
