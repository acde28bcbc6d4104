#include "mesh/LwoLoader.h"

#include "core/Logger.h"
#include "mesh/EdgeMesh.h"
#include "mesh/LwoObject.h"
#include "mesh/ShaderByName.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {
const uint32_t CHANNELS[4] = { lwoId("COLR"), lwoId("DIFF"), lwoId("LUMI"), lwoId("SPEC") };

// Per channel, the last image map of the surface on it that names a vertex map.
void channelMaps(const LwoSurface* surface, const LwoImageMap* (&maps)[4])
{
    for (const LwoImageMap*& map : maps)
        map = nullptr;
    if (!surface)
        return;
    for (const LwoImageMap& map : surface->imageMaps) {
        for (int c = 0; c < 4; ++c) {
            if (map.channel == CHANNELS[c] && !map.vmapName.empty())
                maps[c] = &map;
        }
    }
}

// The first entry of each point in a vertex map of at least `dimension` values.
std::vector<int> entryOfPoint(const LwoVMap* map, int points, int dimension)
{
    std::vector<int> entries(std::size_t(points), -1);
    if (!map || map->dimension < dimension)
        return entries;
    for (int e = map->count() - 1; e >= 0; --e) {
        uint32_t point = map->points[std::size_t(e)];
        if (point < uint32_t(points))
            entries[point] = e;
    }
    return entries;
}

uint8_t channelByte(float value)
{
    float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

void logLine(const char* text)
{
    if (Logger::instance)
        Logger::instance->line(text);
}

// A polygon's corners' coordinates into a set, negated: from the corner's
// per-polygon entry, else from the vertex map's entry of its point, else (0, 0).
void copyVmadUVs(DynArray<TexCoord>& set, const LwoPolygon& polygon, const LwoVMap& vmap,
    const std::vector<int>& entryOfPoint)
{
    for (std::size_t c = 0; c < polygon.corners.size(); ++c) {
        const uint32_t point = polygon.corners[c];
        TexCoord tc;
        const int link = c < polygon.links.size() ? polygon.links[c] : -1;
        if (link >= 0 && polygon.vmad && polygon.vmad->dimension >= 2) {
            const float* value = polygon.vmad->entry(link);
            tc = TexCoord{ -value[0], -value[1] };
            const uint32_t entryPoint = polygon.vmad->points[std::size_t(link)];
            if (entryPoint != point && Logger::instance)
                Logger::instance->printf("ERROR! %d => VMAD %d POLY %d", int(c), int(entryPoint), int(point));
        } else if (point < entryOfPoint.size() && entryOfPoint[point] >= 0) {
            const float* value = vmap.entry(entryOfPoint[point]);
            tc = TexCoord{ -value[0], -value[1] };
        }
        if (int(point) < set.getCapacity())
            set[int(point)] = tc;
    }
}
}

bool LwoLoader::convertLayer(Mesh* mesh, const LwoLayer* layer)
{
    if (!mesh || !layer)
        return false;
    const LwoObject& object = *layer->object;
    char line[300];
    if (!layer->vmads.empty()) {
        std::snprintf(line, sizeof line, "\tFile \"%s\"", layer->name.c_str());
        logLine(line);
        for (const LwoVMap* map : layer->vmads) {
            std::snprintf(line, sizeof line, "\t\tVMAD \"%s\" dim %d", map->name.c_str(), map->dimension);
            logLine(line);
        }
    }

    // Every surface's shader; the set count is the most channels one surface maps.
    int sets = 0;
    for (const LwoSurface* surface : object.surfaces) {
        findOrAddShader(surface->name);
        const LwoImageMap* maps[4];
        channelMaps(surface, maps);
        sets = std::max(sets, int(std::count_if(maps, maps + 4, [](const LwoImageMap* m) { return m != nullptr; })));
    }

    uint16_t flags = MESH_NORMALS;
    if (layer->txuv) {
        for (int s = 0; s < sets; ++s)
            flags |= uint16_t(MESH_TEXCOORDS0 << s);
    } else {
        sets = 0;
    }
    const LwoVMap* colours = layer->rgb && layer->rgb->dimension >= 3 ? layer->rgb
        : layer->rgba && layer->rgba->dimension >= 4                  ? layer->rgba
                                                                      : nullptr;
    if (layer->rgb || layer->rgba)
        flags |= MESH_COLOURS;
    mesh->setFlags(flags);
    const int points = layer->pointCount();
    if (!mesh->allocate(points, int(layer->polygons.size())))
        return false;

    const bool rgba = colours && colours == layer->rgba;
    const std::vector<int> colourEntry = entryOfPoint(colours, points, rgba ? 4 : 3);
    const TexCoord none;
    for (int i = 0; i < points; ++i) {
        Vertex vertex;
        for (int axis = 0; axis < 3; ++axis) {
            vertex.position[axis] = layer->positions[std::size_t(i) * 3 + std::size_t(axis)];
            vertex.normal[axis] = layer->normals[std::size_t(i) * 3 + std::size_t(axis)];
        }
        for (uint8_t& c : vertex.colour)
            c = 255;
        if (colourEntry[std::size_t(i)] >= 0) {
            const float* value = colours->entry(colourEntry[std::size_t(i)]);
            for (int c = 0; c < (rgba ? 4 : 3); ++c)
                vertex.colour[c] = channelByte(value[c]);
        }
        switch (sets) {
        case 0: mesh->addVertex(vertex); break;
        case 1: mesh->addVertex(vertex, none); break;
        case 2: mesh->addVertex(vertex, none, none); break;
        case 3: mesh->addVertex(vertex, none, none, none); break;
        default: mesh->addVertex(vertex, none, none, none, none); break;
        }
    }

    std::unordered_map<const LwoVMap*, std::vector<int>> entriesOfMap;
    for (const LwoPolygon& polygon : layer->polygons) {
        const LwoSurface* surface = polygon.surface;
        const std::string& shaderName = surface ? surface->name : polygon.surfaceTag;
        if (shaderName.empty())
            continue; // no surface at all: nothing to draw it with
        if (sets > 0) {
            const LwoImageMap* maps[4];
            channelMaps(surface, maps);
            int set = 0;
            for (const LwoImageMap* map : maps) {
                const LwoVMap* vmap = map ? lwo2FindVMap(layer, map->vmapName) : nullptr;
                if (!vmap || set >= sets)
                    continue;
                auto cached = entriesOfMap.find(vmap);
                if (cached == entriesOfMap.end())
                    cached = entriesOfMap.emplace(vmap, entryOfPoint(vmap, points, 2)).first;
                copyVmadUVs(mesh->texCoords[set++], polygon, *vmap, cached->second);
            }
        }
        if (polygon.corners.size() < 3)
            continue;
        Ref shader = findOrAddShader(shaderName);
        for (std::size_t i = 1; i + 1 < polygon.corners.size(); ++i) {
            Triangle triangle;
            triangle.vertexIndex[0] = int(polygon.corners[0]);
            triangle.vertexIndex[1] = int(polygon.corners[i]);
            triangle.vertexIndex[2] = int(polygon.corners[i + 1]);
            triangle.plane.a = polygon.normal[0];
            triangle.plane.b = polygon.normal[1];
            triangle.plane.c = polygon.normal[2];
            triangle.plane.d = polygon.d;
            triangle.setShader(shader);
            mesh->addTriangle(triangle);
        }
    }
    mesh->computeBounds();
    return true;
}

bool LwoLoader::convertFirstLayer(LwoLayer* chain, Mesh* mesh, bool withEdges)
{
    // Only the first layer reaches the caller; the others are dropped.
    bool converted = convertLayer(mesh, chain);
    lwo2Free(chain);
    if (converted && withEdges) {
        EdgeMesh* edgeMesh = dynamic_cast<EdgeMesh*>(mesh);
        if (!edgeMesh)
            return false;
        edgeMesh->buildEdges();
    }
    return converted;
}

bool LwoLoader::loadFromFile(const std::string& path, Mesh* mesh)
{
    return mesh && convertFirstLayer(lwo2Load(path), mesh, false);
}

bool LwoLoader::loadFromMemory(const char* data, std::size_t size, Mesh* mesh)
{
    return mesh && convertFirstLayer(lwo2LoadBuffer("buffered", data, size), mesh, false);
}

bool LwoLoader::loadEdgeMeshFromFile(const std::string& path, Mesh* mesh)
{
    return mesh && convertFirstLayer(lwo2Load(path), mesh, true);
}

bool LwoLoader::loadEdgeMeshFromMemory(const char* data, std::size_t size, Mesh* mesh)
{
    return mesh && convertFirstLayer(lwo2LoadBuffer("buffered", data, size), mesh, true);
}
