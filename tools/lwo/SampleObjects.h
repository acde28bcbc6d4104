#pragma once

// LightWave objects that the tests, the fuzz seeds and the benches share:
// a grid of quads, a small object with every kind of map, and large, odd
// objects that hold many surfaces or maps in few bytes.

#include "lwo/LwoWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lwo {

// side × side quads on surface "Grid" with a UV map named by its one
// colour image map: (side + 1)² points, 2 × side² triangles once split.
inline std::string gridObject(int side)
{
    LwoWriter w;
    w.tags({ "Grid" });
    w.layer(0);
    std::vector<Point> points;
    std::vector<VMapEntry> uv;
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            points.push_back({ float(x), float(y), float((x * y) % 7) * 0.1f });
            uv.push_back({ uint32_t(points.size() - 1), { float(x) / float(side), float(y) / float(side) } });
        }
    }
    std::vector<std::vector<uint32_t>> quads;
    std::vector<std::pair<uint32_t, uint16_t>> tags;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint32_t a = uint32_t(y * (side + 1) + x);
            quads.push_back({ a, a + 1, a + uint32_t(side) + 2, a + uint32_t(side) + 1 });
            tags.push_back({ uint32_t(quads.size() - 1), 0 });
        }
    }
    w.points(points);
    w.vmap("TXUV", 2, "uv", uv);
    w.polygons(quads);
    w.polyTags(tags);
    Surface surface;
    surface.name = "Grid";
    ImageMap map;
    map.vmapName = "uv";
    surface.blocks.push_back(map);
    w.surface(surface);
    return w.bytes();
}

// A pentagon and a triangle sharing an edge, with a UV map, a per-polygon
// map, a colour map, a transparent second surface and two image maps (colour
// and specular) of the given projection (0 or 5: the UV map). A projection
// other than 0 also names the layer.
inline std::string featureObject(uint16_t projection, uint16_t axis)
{
    LwoWriter w;
    w.tags({ "Skin", "Glass" });
    w.layer(0, projection == 0 ? "" : "named");
    w.points({ { 0, 0, 0 }, { 2, 0, 0 }, { 3, 1, 0 }, { 1, 3, 1 }, { -1, 1, 0 }, { 0, -2, 2 } });
    w.vmap("TXUV", 2, "uv", { { 0, { 0, 0 } }, { 1, { 1, 0 } }, { 3, { 0.5f, 1 } } });
    w.vmap("RGB ", 3, "paint", { { 2, { 1, 0.5f, 0 } } });
    w.vmad("TXUV", 2, "uv", { { 0, 0, { 0.1f, 0.2f } }, { 0, 1, { 0.3f, 0.4f } }, { 1, 1, { 0.5f, 0.6f } } });
    w.polygons({ { 0, 1, 2, 3, 4 }, { 1, 0, 5 } });
    w.polyTags({ { 0, 0 }, { 1, 1 } });
    Surface skin;
    skin.name = "Skin";
    ImageMap map;
    map.vmapName = "uv";
    map.projection = projection;
    map.axis = axis;
    map.size = { 2, 0, 2 };
    skin.blocks.push_back(map);
    map.channel = "SPEC";
    skin.blocks.push_back(map);
    Surface glass;
    glass.name = "Glass";
    glass.transparency = 0.5f;
    w.surface(skin);
    w.surface(glass);
    w.clip(1, "images/wood.png");
    return w.bytes();
}

// A 5 × 5 grid of quads over a bumped 6 × 6 grid of points, with a
// pentagon, a line and a lone point after it, on six surfaces in turn: a UV
// map, a cubic projection, a cylinder with a specular UV map, a transparent
// sphere, per-polygon seams, and a tag that names no surface; an RGBA map on
// some points; a UV map of the seams' name on a few; a second layer.
inline std::string mixedObject()
{
    LwoWriter w;
    w.tags({ "Plain", "Cubic", "Cylinder", "Sphere", "Seams", "Nowhere" });
    w.layer(0);
    std::vector<Point> points;
    std::vector<VMapEntry> uv, colours;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const uint32_t i = uint32_t(points.size());
            points.push_back({ float(x) - 2.5f, float(y) - 2.5f, float((x * 3 + y * 5) % 4) * 0.3f });
            uv.push_back({ i, { float(x) / 5.0f, float(y) / 5.0f } });
            if (i % 3 == 0)
                colours.push_back({ i, { 0.1f * float(x), 0.2f * float(y), 0.5f, 0.75f } });
        }
    }
    w.points(points);
    w.vmap("TXUV", 2, "uv", uv);
    w.vmap("RGBA", 4, "paint", colours);
    w.vmap("TXUV", 2, "seams", { { 7, { 0.5f, 0.25f } }, { 14, { 0.125f, 1 } }, { 7, { 1, 1 } } });
    std::vector<std::vector<uint32_t>> faces;
    std::vector<std::pair<uint32_t, uint16_t>> tags;
    std::vector<VMadEntry> seams;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uint32_t a = uint32_t(y * 6 + x), p = uint32_t(faces.size());
            faces.push_back({ a, a + 1, a + 7, a + 6 });
            tags.push_back({ p, uint16_t(p % 6) });
            if (p % 6 == 4) {
                seams.push_back({ a, p, { 0.9f, 0.1f * float(x) } });
                seams.push_back({ a + 7, p, { 0.2f * float(y), 0.8f } });
            }
        }
    }
    faces.push_back({ 0, 2, 14, 24, 12 });
    tags.push_back({ uint32_t(faces.size() - 1), 4 });
    seams.push_back({ 14, uint32_t(faces.size() - 1), { 0.33f, 0.66f } });
    faces.push_back({ 3, 9 });
    tags.push_back({ uint32_t(faces.size() - 1), 0 });
    faces.push_back({ 35 });
    tags.push_back({ uint32_t(faces.size() - 1), 1 });
    w.vmad("TXUV", 2, "seams", seams);
    w.polygons(faces);
    w.polyTags(tags);

    Surface plain;
    plain.name = "Plain";
    ImageMap map;
    map.vmapName = "uv";
    plain.blocks.push_back(map);
    Surface cubic;
    cubic.name = "Cubic";
    ImageMap box;
    box.channel = "DIFF";
    box.projection = 2;
    box.centre = { 0.5f, -0.25f, 0.1f };
    box.size = { 3, 2, 1.5f };
    cubic.blocks.push_back(box);
    Surface cylinder;
    cylinder.name = "Cylinder";
    ImageMap tube = box;
    tube.channel = "COLR";
    tube.projection = 3;
    tube.axis = 2;
    cylinder.blocks.push_back(tube);
    ImageMap shine;
    shine.channel = "SPEC";
    shine.vmapName = "uv";
    cylinder.blocks.push_back(shine);
    Surface sphere;
    sphere.name = "Sphere";
    sphere.transparency = 0.3f;
    ImageMap ball = box;
    ball.channel = "LUMI";
    ball.projection = 4;
    ball.axis = 1;
    sphere.blocks.push_back(ball);
    Surface seamed;
    seamed.name = "Seams";
    ImageMap seam;
    seam.vmapName = "seams";
    seamed.blocks.push_back(seam);
    ImageMap under;
    under.channel = "DIFF";
    under.vmapName = "uv";
    seamed.blocks.push_back(under);
    for (const Surface* s : { &plain, &cubic, &cylinder, &sphere, &seamed })
        w.surface(*s);

    w.layer(1, "second");
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    w.polygons({ { 0, 1, 2 } });
    w.polyTags({ { 0, 0 } });
    return w.bytes();
}

// "<prefix>0" to "<prefix><count - 1>".
inline std::vector<std::string> numberedNames(const std::string& prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// One surface per name, each with the single image map `mapOf(index)`.
template <class MapOf>
void writeOneMapSurfaces(LwoWriter& w, const std::vector<std::string>& names, MapOf mapOf)
{
    for (std::size_t s = 0; s < names.size(); ++s) {
        Surface surface;
        surface.name = names[s];
        surface.blocks.push_back(mapOf(int(s)));
        w.surface(surface);
    }
}

// `points` points in a row and `surfaces` surfaces, each with one planar
// colour image map and one triangle of its own on the first points.
inline std::string manyProjectionsObject(int surfaces, int points)
{
    LwoWriter w;
    const std::vector<std::string> names = numberedNames("s", surfaces);
    w.tags(names);
    w.layer(0);
    std::vector<Point> row;
    for (int i = 0; i < points; ++i)
        row.push_back({ float(i), float(i % 3), float(i % 5) });
    w.points(row);
    std::vector<std::vector<uint32_t>> triangles;
    std::vector<std::pair<uint32_t, uint16_t>> tags;
    for (int s = 0; s < surfaces; ++s) {
        const uint32_t a = uint32_t(s % (points - 2));
        triangles.push_back({ a, a + 1, a + 2 });
        tags.push_back({ uint32_t(s), uint16_t(s) });
    }
    w.polygons(triangles);
    w.polyTags(tags);
    writeOneMapSurfaces(w, names, [](int) {
        ImageMap map;
        map.projection = 1;
        map.axis = 3;
        map.size = { 4, 4, 4 };
        return map;
    });
    return w.bytes();
}

// `polygons` triangles over `surfaces` surfaces in turn; every surface has a
// colour image map naming a per-polygon map of its own, and every such map is
// in the file, without entries.
inline std::string manyPerPolygonMapsObject(int surfaces, int polygons)
{
    LwoWriter w;
    const std::vector<std::string> names = numberedNames("s", surfaces);
    w.tags(names);
    w.layer(0);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } });
    for (int s = 0; s < surfaces; ++s)
        w.vmad("TXUV", 2, "m" + std::to_string(s), {});
    std::vector<std::vector<uint32_t>> triangles;
    std::vector<std::pair<uint32_t, uint16_t>> tags;
    for (int p = 0; p < polygons; ++p) {
        triangles.push_back(p % 2 ? std::vector<uint32_t>{ 1, 3, 2 } : std::vector<uint32_t>{ 0, 1, 2 });
        tags.push_back({ uint32_t(p), uint16_t(p % surfaces) });
    }
    w.polygons(triangles);
    w.polyTags(tags);
    writeOneMapSurfaces(w, names, [](int s) {
        ImageMap map;
        map.vmapName = "m" + std::to_string(s);
        return map;
    });
    return w.bytes();
}

// `chunks` polygon chunks of one triangle each, each tagged in a chunk of its own.
inline std::string manyPolygonChunksObject(int chunks)
{
    LwoWriter w;
    w.tags({ "Skin" });
    w.layer(0);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    for (int c = 0; c < chunks; ++c) {
        w.polygons({ { 0, 1, 2 } });
        w.polyTags({ { 0, 0 } });
    }
    Surface skin;
    skin.name = "Skin";
    w.surface(skin);
    return w.bytes();
}

// One surface whose `blocks` image maps name maps that are not in the file,
// `maps` per-polygon maps of other names, and `polygons` triangles on it.
inline std::string manyMissingMapsObject(int blocks, int maps, int polygons)
{
    LwoWriter w;
    w.tags({ "Skin" });
    w.layer(0);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    for (int m = 0; m < maps; ++m)
        w.vmad("TXUV", 2, "present" + std::to_string(m), { { 0, 0, { 0.5f, 0.5f } } });
    std::vector<std::vector<uint32_t>> triangles(std::size_t(polygons), std::vector<uint32_t>{ 0, 1, 2 });
    std::vector<std::pair<uint32_t, uint16_t>> tags;
    for (int p = 0; p < polygons; ++p)
        tags.push_back({ uint32_t(p), 0 });
    w.polygons(triangles);
    w.polyTags(tags);
    Surface surface;
    surface.name = "Skin";
    for (int b = 0; b < blocks; ++b) {
        ImageMap map;
        map.channel = b % 2 ? "DIFF" : "COLR";
        map.vmapName = "missing" + std::to_string(b);
        surface.blocks.push_back(map);
    }
    w.surface(surface);
    return w.bytes();
}

// `layers` layers and `surfaces` surfaces in few bytes: the first layer holds
// one triangle on the first surface, the others nothing at all; every surface
// holds one planar colour image map and nothing else.
inline std::string manyLayersObject(int layers, int surfaces)
{
    LwoWriter w;
    const std::vector<std::string> names = numberedNames("s", surfaces);
    w.tags(names);
    w.layer(0);
    w.points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    w.polygons({ { 0, 1, 2 } });
    w.polyTags({ { 0, 0 } });
    for (int l = 1; l < layers; ++l)
        w.layer(uint16_t(l));
    for (const std::string& name : names) {
        Bytes header;
        header.s0("\x80").sub("CHAN", Bytes().id("COLR"));
        Bytes block;
        block.sub("IMAP", header).sub("PROJ", Bytes().u2(1)).sub("AXIS", Bytes().u2(3));
        Bytes surface;
        surface.s0(name).s0("").sub("BLOK", block);
        w.chunk("SURF", surface);
    }
    return w.bytes();
}

} // namespace lwo
