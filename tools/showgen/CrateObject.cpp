/*
 * Builds the crate as LightWave object bytes through an LwoWriter. The calls run in this order:
 * the two surface tags, one layer, the eight corner points and their bounding box, a UV map and a
 * colour map keyed by point index, six quads with their tag assignments, and two surfaces. Both
 * surfaces texture the colour channel through the same UV map. writeCrate saves those bytes in
 * binary.
 */
#include "CrateObject.h"

#include "lwo/LwoWriter.h"

#include <fstream>

std::string crateObject()
{
    lwo::LwoWriter w;
    w.tags({ CRATE_SIDES, CRATE_LIDS });
    w.layer(0, "crate");
    // Corner i has +0.5 on x when bit 0 is set, y bit 1, z bit 2.
    std::vector<lwo::Point> points;
    std::vector<lwo::VMapEntry> uv, colours;
    for (uint32_t i = 0; i < 8; ++i) {
        const float x = (i & 1) ? 0.5f : -0.5f, y = (i & 2) ? 0.5f : -0.5f, z = (i & 4) ? 0.5f : -0.5f;
        points.push_back({ x, y, z });
        // The z = +0.5 corners shift one unit along u, so the back and front corners fall in
        // separate unit squares of UV space; for example, corner 7 (0.5, 0.5, 0.5) maps to (2, 1).
        uv.push_back({ i, { x + 0.5f + (z > 0 ? 1.0f : 0.0f), y + 0.5f } });
        colours.push_back({ i, { 0.6f + 0.4f * (x + 0.5f), 0.45f, 0.3f + 0.4f * (z + 0.5f) } });
    }
    w.points(points);
    w.bbox({ -0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, 0.5f });
    w.vmap("TXUV", 2, "crate_uv", uv);
    w.vmap("RGB ", 3, "crate_paint", colours);
    // Outward faces, counter-clockwise seen from outside: +x, -x, +z, -z, then +y, -y.
    w.polygons({ { 1, 3, 7, 5 }, { 0, 4, 6, 2 }, { 4, 5, 7, 6 }, { 0, 2, 3, 1 }, { 2, 6, 7, 3 }, { 0, 1, 5, 4 } });
    // Each pair is (polygon index, tag index) into the tags list: the four side faces take
    // CRATE_SIDES (tag 0) and the ±y faces take CRATE_LIDS (tag 1).
    w.polyTags({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 1 }, { 5, 1 } });
    lwo::ImageMap map;
    map.channel = "COLR";
    map.vmapName = "crate_uv";
    lwo::Surface sides{ CRATE_SIDES, { 0.7f, 0.5f, 0.3f } };
    sides.blocks.push_back(map);
    lwo::Surface lids{ CRATE_LIDS, { 0.6f, 0.6f, 0.65f } };
    lids.blocks.push_back(map);
    w.surface(sides);
    w.surface(lids);
    return w.bytes();
}

bool writeCrate(const std::string& path)
{
    const std::string bytes = crateObject();
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // False if opening or writing failed, since the stream's state records both.
    return bool(out);
}
