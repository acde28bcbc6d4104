#pragma once

#include "core/NameHash.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The LightWave object reader: an IFF "FORM" of type "LWO2" read into a
// chain of layers, post-processed (normals, surfaces, per-polygon maps,
// triangles, split vertices, bounds, polygon order) for the mesh conversion.
// Only what the conversion and the projection step use is kept.

struct LwoSurface;

struct LwoVMap {
    uint32_t type = 0; // four-character id
    int dimension = 0;
    std::string name;
    std::vector<uint32_t> points;
    std::vector<float> values; // dimension values per entry
    bool perPolygon = false;   // a VMAD
    std::vector<uint32_t> polygons;

    int count() const { return int(points.size()); }
    const float* entry(int i) const { return values.data() + std::size_t(i) * std::size_t(dimension); }
};

// A polygon of the file, triangulated where it stands: its corners are read
// straight into its fan, corners[first, first + fanCorners()) of its layer,
// (c0, c1, c2), (c0, c2, c3), ..., and so are their links to entries of its
// surface's per-polygon map. A polygon of three corners or fewer keeps its
// own. In the layer's list it stands for fanLength() entries of fanStep()
// corners each, the first of them numbered `sequence`.
struct LwoPolygon {
    uint32_t first = 0;
    uint16_t count = 0; // corners in the file, at most 1023
    uint16_t part = 0;
    uint16_t smoothingGroup = 0;
    float normal[3] = { 0, 0, 0 };
    float d = 0.0f;
    int surface = -1; // in the object's list, or -1
    // The object's tag of the SURF tag when no surface has its name, or -1.
    int surfaceTag = -1;
    int sequence = 0;

    uint32_t fanLength() const { return count <= 3 ? 1 : count - 2; }
    uint32_t fanStep() const { return count <= 3 ? count : 3; }
    uint32_t fanCorners() const { return fanLength() * fanStep(); }
    // Where the file's k-th corner is in the fan (its first place).
    static uint32_t fanPlace(uint32_t k) { return k < 3 ? k : 3 * (k - 2) + 2; }
};

struct LwoImageMap {
    uint32_t channel = 0;
    bool enabled = true;
    int projection = 0;
    int axis = 0;
    float centre[3] = { 0, 0, 0 };
    float size[3] = { 1, 1, 1 };
    std::string vmapName;
};

struct LwoSurface {
    std::string name;
    int index = 0; // in the object's list
    float transparency = 0.0f;
    float additiveTransparency = 0.0f;
    std::vector<LwoImageMap> imageMaps; // the IMAP blocks, in file order
};

struct LwoClip {
    uint32_t index = 0;
    std::string still; // without its folder
};

struct LwoObject;

struct LwoLayer {
    std::string name;
    int number = 0;
    int flags = 0;
    float pivot[3] = { 0, 0, 0 };
    int parent = -1;
    float boundsMin[3] = { 0, 0, 0 };
    float boundsMax[3] = { 0, 0, 0 };
    std::vector<float> positions; // three per point
    std::vector<float> normals;
    std::vector<LwoVMap*> vmaps; // owned, in file order (projections appended)
    std::vector<LwoVMap*> vmads; // owned, newest first
    // The first map of each name in those lists.
    NameMap<LwoVMap*> vmapByName;
    NameMap<LwoVMap*> vmadByName;
    std::vector<LwoPolygon> polygons;
    // The entries of the polygon list once triangulated: a triangle per fan
    // triangle, one per polygon of fewer than three corners.
    std::size_t triangulatedCount = 0;
    std::vector<uint32_t> corners; // of every polygon, in its range
    // Per surface index, the per-polygon map its polygons' corners link to;
    // empty when the layer has no per-polygon map.
    std::vector<LwoVMap*> vmadOfSurface;
    // Per corner: the index of its linked entry in the polygon's vmad, or -1;
    // empty when the layer has no per-polygon map.
    std::vector<int> links;
    // The last map of a type: TXUV, RGB, RGBA links of the points.
    const LwoVMap* txuv = nullptr;
    const LwoVMap* rgb = nullptr;
    const LwoVMap* rgba = nullptr;
    LwoObject* object = nullptr;
    LwoLayer* next = nullptr;

    int pointCount() const { return int(positions.size() / 3); }
    const uint32_t* cornersOf(const LwoPolygon& polygon) const { return corners.data() + polygon.first; }
    const LwoSurface* surfaceOf(const LwoPolygon& polygon) const;
    LwoVMap* vmadOf(const LwoPolygon& polygon) const
    {
        return polygon.surface >= 0 && !vmadOfSurface.empty() ? vmadOfSurface[std::size_t(polygon.surface)] : nullptr;
    }
    int linkOf(const LwoPolygon& polygon, uint32_t corner) const
    {
        return links.empty() ? -1 : links[std::size_t(polygon.first) + corner];
    }
};

// The object's tags, surfaces and clips, shared by its layers.
struct LwoObject {
    std::vector<std::string> tags;
    std::vector<LwoSurface*> surfaces; // owned
    // The first surface of each name.
    NameMap<LwoSurface*> surfaceByName;
    std::vector<LwoClip> clips;
    int layerCount = 0;
};

inline const LwoSurface* LwoLayer::surfaceOf(const LwoPolygon& polygon) const
{
    return polygon.surface >= 0 ? object->surfaces[std::size_t(polygon.surface)] : nullptr;
}

constexpr uint32_t lwoId(const char* four)
{
    return uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16 | uint32_t(uint8_t(four[2])) << 8
        | uint32_t(uint8_t(four[3]));
}

// The chain of layers, or null when the file is not an object or is damaged.
// A buffer's first layer also gets the texture coordinates of the surfaces'
// projections, and alone of its layers is grouped by surface; a file's
// layers get no projections and are grouped each.
LwoLayer* lwo2Load(const std::string& path);
LwoLayer* lwo2LoadBuffer(const std::string& name, const char* data, std::size_t size);
void lwo2Free(LwoLayer* chain);
const LwoVMap* lwo2FindVMap(const LwoLayer* layer, const std::string& name);
const LwoVMap* lwo2FindVMad(const LwoLayer* layer, const std::string& name);

// The image-map channels whose maps become texture-coordinate sets, in set order.
constexpr int LWO_UV_CHANNELS = 4;
extern const uint32_t LWO_UV_CHANNEL_IDS[LWO_UV_CHANNELS];
// Per channel, the vertex map named by the surface's last image map on it
// whose name names a vertex map of the layer; none for a null surface.
void lwo2ChannelMaps(const LwoLayer* layer, const LwoSurface* surface, const LwoVMap* (&maps)[LWO_UV_CHANNELS]);
