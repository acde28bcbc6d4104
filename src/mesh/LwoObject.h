#pragma once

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

struct LwoPolygon {
    std::vector<uint32_t> corners;
    // Per corner: the index of its linked entry in the layer's vmad, or -1.
    std::vector<int> links;
    LwoVMap* vmad = nullptr;
    float normal[3] = { 0, 0, 0 };
    float d = 0.0f;
    int part = 0;
    int smoothingGroup = 0;
    LwoSurface* surface = nullptr;
    // The SURF tag's string when no surface of that name exists.
    std::string surfaceTag;
    int sequence = 0;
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
    std::vector<LwoPolygon> polygons;
    // The last map of a type: TXUV, RGB, RGBA links of the points.
    const LwoVMap* txuv = nullptr;
    const LwoVMap* rgb = nullptr;
    const LwoVMap* rgba = nullptr;
    LwoObject* object = nullptr;
    LwoLayer* next = nullptr;

    int pointCount() const { return int(positions.size() / 3); }
};

// The object's tags, surfaces and clips, shared by its layers.
struct LwoObject {
    std::vector<std::string> tags;
    std::vector<LwoSurface*> surfaces; // owned
    std::vector<LwoClip> clips;
    int layerCount = 0;
};

constexpr uint32_t lwoId(const char* four)
{
    return uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16 | uint32_t(uint8_t(four[2])) << 8
        | uint32_t(uint8_t(four[3]));
}

// The chain of layers, or null when the file is not an object or is damaged.
LwoLayer* lwo2Load(const std::string& path);
LwoLayer* lwo2LoadBuffer(const std::string& name, const char* data, std::size_t size);
void lwo2Free(LwoLayer* chain);
const LwoVMap* lwo2FindVMap(const LwoLayer* layer, const std::string& name);
const LwoVMap* lwo2FindVMad(const LwoLayer* layer, const std::string& name);
