/*
 * Turns a parsed LightWave layer into a Mesh. Each point becomes a vertex with its position and
 * normal, a colour from an RGB or RGBA map, and up to four texture-coordinate sets; each fan
 * triangle of a polygon with three or more corners becomes a mesh triangle carrying the polygon's
 * plane and a shader found by surface name or tag. The public loaders parse a file or buffer,
 * convert only its first layer, then free the whole chain. The edge-mesh loaders also build edges,
 * which they can do only on an EdgeMesh. PointEntries indexes each vertex map once, so a corner's
 * lookup costs a table read or a binary search.
 */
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
// The first entry of each point in a vertex map of at least `dimension`
// values, found by point: a table by point when the map's points are dense,
// else its entries sorted by point. Sized by the map's entries either way.
class PointEntries {
public:
    // A table is used when its slots stay under about four per entry. For example, 100 entries
    // with highest point 350 give 350 / 4 = 87 < 100, so a table of 351 slots is built; with
    // highest point 500, 125 ≥ 100, so the entries are sorted instead.
    PointEntries(const LwoVMap* map, int dimension)
    {
        // Left empty here, find sees an empty table and an empty sorted list, and so returns -1
        // for every point.
        if (!map || map->dimension < dimension || map->count() == 0)
            return;
        const uint32_t highest = *std::max_element(map->points.begin(), map->points.end());
        if (highest / 4 < uint32_t(map->count())) {
            table.assign(std::size_t(highest) + 1, -1);
            // Filled from the last entry back, so that a point's earliest entry is the one left in
            // its slot.
            for (int e = map->count() - 1; e >= 0; --e)
                table[map->points[std::size_t(e)]] = e;
            return;
        }
        sorted.reserve(std::size_t(map->count()));
        for (int e = 0; e < map->count(); ++e)
            sorted.push_back({ map->points[std::size_t(e)], e });
        // A stable sort keeps a point's entries in map order, so lower_bound in find reaches the
        // earliest of them.
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const Entry& a, const Entry& b) { return a.point < b.point; });
    }
    // The entry, or -1.
    int find(uint32_t point) const
    {
        if (!table.empty())
            return point < table.size() ? table[point] : -1;
        auto found = std::lower_bound(sorted.begin(), sorted.end(), point,
            [](const Entry& e, uint32_t p) { return e.point < p; });
        return found != sorted.end() && found->point == point ? found->entry : -1;
    }

private:
    struct Entry {
        uint32_t point;
        int entry;
    };
    std::vector<int> table;
    std::vector<Entry> sorted;
};

uint8_t channelByte(float value)
{
    float scaled = value * 255.0f;
    // Written as a negated test so that NaN, like zero and negatives, gives 0. For example, 0.5
    // scales to 127.5 and truncates to 127; 1.0 or more gives 255.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

void logLine(const char* text)
{
    if (Logger::instance)
        Logger::instance->line(text);
}

// The corners' coordinates of one triangle of a polygon's fan (or of a
// polygon of fewer corners) into a set, negated: from the corner's
// per-polygon entry, else from the vertex map's entry of its point, else (0, 0).
void copyVmadUVs(DynArray<TexCoord>& set, const LwoLayer& layer, const LwoPolygon& polygon, uint32_t triangle,
    const LwoVMap& vmap, const PointEntries& entries)
{
    // Triangle t of the fan starts at corner t · fanStep: triangle 1 of a quad starts at corner 3,
    // and a polygon of two corners has the single run 0..1.
    const uint32_t first = triangle * polygon.fanStep();
    const uint32_t* corners = layer.cornersOf(polygon) + first;
    const LwoVMap* vmad = layer.vmadOf(polygon);
    for (uint32_t c = 0; c < polygon.fanStep(); ++c) {
        const uint32_t point = corners[c];
        TexCoord tc;
        const int link = layer.linkOf(polygon, first + c);
        // The corner's linked per-polygon entry wins over the point map, but only if that map
        // holds at least two values per entry.
        if (link >= 0 && vmad && vmad->dimension >= 2) {
            const float* value = vmad->entry(link);
            tc = TexCoord{ -value[0], -value[1] };
            const uint32_t entryPoint = vmad->points[std::size_t(link)];
            if (entryPoint != point && Logger::instance)
                Logger::instance->printf("ERROR! %d => VMAD %d POLY %d", int(c), int(entryPoint), int(point));
        } else {
            const int entry = entries.find(point);
            if (entry >= 0) {
                const float* value = vmap.entry(entry);
                tc = TexCoord{ -value[0], -value[1] };
            }
        }
        // Coordinates are stored per vertex, so a point shared by several polygons keeps the last
        // value written; points beyond the set's capacity are skipped.
        if (int(point) < set.getCapacity())
            set[int(point)] = tc;
    }
}

// The vertex maps of a surface's sets, in set order, at most `sets`.
struct SurfaceSets {
    const LwoVMap* maps[MESH_TEXCOORD_SETS] = {};
    int count = 0;
};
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

    // Every surface's shader; the set count is the most image maps with a
    // vertex-map name that one surface has on the channels, four at most.
    std::vector<Ref> surfaceShaders;
    surfaceShaders.reserve(object.surfaces.size());
    int sets = 0;
    for (const LwoSurface* surface : object.surfaces) {
        surfaceShaders.push_back(findOrAddShader(surface->name));
        const int named = int(std::count_if(surface->imageMaps.begin(), surface->imageMaps.end(),
            [](const LwoImageMap& map) {
                return !map.vmapName.empty()
                    && std::find(LWO_UV_CHANNEL_IDS, LWO_UV_CHANNEL_IDS + LWO_UV_CHANNELS, map.channel)
                    != LWO_UV_CHANNEL_IDS + LWO_UV_CHANNELS;
            }));
        // The count is clamped to MESH_TEXCOORD_SETS even if a surface names more channels.
        sets = std::min(std::max(sets, named), int(MESH_TEXCOORD_SETS));
    }

    uint16_t flags = MESH_NORMALS;
    // Without any TXUV map in the layer no set is made, whatever the surfaces name.
    if (layer->txuv) {
        for (int s = 0; s < sets; ++s)
            flags |= uint16_t(MESH_TEXCOORDS0 << s);
    } else {
        sets = 0;
    }
    // RGB needs three values per entry and RGBA four. MESH_COLOURS is still set when a map exists
    // but is too narrow; its vertices then stay opaque white.
    const LwoVMap* colours = layer->rgb && layer->rgb->dimension >= 3 ? layer->rgb
        : layer->rgba && layer->rgba->dimension >= 4                  ? layer->rgba
                                                                      : nullptr;
    if (layer->rgb || layer->rgba)
        flags |= MESH_COLOURS;
    mesh->setFlags(flags);
    const int points = layer->pointCount();
    if (!mesh->allocate(points, int(layer->triangulatedCount)))
        return false;

    const bool rgba = colours && colours == layer->rgba;
    const PointEntries colourEntries(colours, rgba ? 4 : 3);
    const TexCoord none;
    for (int i = 0; i < points; ++i) {
        Vertex vertex;
        for (int axis = 0; axis < 3; ++axis) {
            vertex.position[axis] = layer->positions[std::size_t(i) * 3 + std::size_t(axis)];
            vertex.normal[axis] = layer->normals[std::size_t(i) * 3 + std::size_t(axis)];
        }
        for (uint8_t& c : vertex.colour)
            c = 255;
        // Vertex i is looked up as point i, so vertices and layer points share numbering.
        const int entry = colourEntries.find(uint32_t(i));
        if (entry >= 0) {
            const float* value = colours->entry(entry);
            for (int c = 0; c < (rgba ? 4 : 3); ++c)
                vertex.colour[c] = channelByte(value[c]);
        }
        // Every vertex gets `sets` empty coordinates; the default case covers four sets.
        switch (sets) {
        case 0: mesh->addVertex(vertex); break;
        case 1: mesh->addVertex(vertex, none); break;
        case 2: mesh->addVertex(vertex, none, none); break;
        case 3: mesh->addVertex(vertex, none, none, none); break;
        default: mesh->addVertex(vertex, none, none, none, none); break;
        }
    }

    // Each surface's maps, resolved once; each map's entries by point, made on first use.
    std::vector<SurfaceSets> surfaceSets(object.surfaces.size());
    // Skipped when there are no sets. A surface's set s is its s-th non-null channel map, in the
    // channel order COLR, DIFF, LUMI, SPEC, counting only up to `sets`.
    for (std::size_t s = 0; sets > 0 && s < object.surfaces.size(); ++s) {
        const LwoVMap* maps[LWO_UV_CHANNELS];
        lwo2ChannelMaps(layer, object.surfaces[s], maps);
        for (const LwoVMap* map : maps) {
            if (map && surfaceSets[s].count < sets)
                surfaceSets[s].maps[surfaceSets[s].count++] = map;
        }
    }
    std::unordered_map<const LwoVMap*, PointEntries> entriesOfMap;
    // The shaders of tags that name no surface, made on first use.
    std::unordered_map<int, Ref> tagShaders;
    static const std::string NO_NAME;
    for (const LwoPolygon& polygon : layer->polygons) {
        const LwoSurface* surface = layer->surfaceOf(polygon);
        const std::string& shaderName = surface ? surface->name
            : polygon.surfaceTag >= 0            ? object.tags[std::size_t(polygon.surfaceTag)]
                                                 : NO_NAME;
        if (shaderName.empty())
            continue; // no surface at all: nothing to draw it with
        const SurfaceSets* mapped = surface ? &surfaceSets[std::size_t(surface->index)] : nullptr;
        const Ref* shader = nullptr;
        // Coordinates are copied for every fan entry, even those of polygons with fewer than three
        // corners, before those polygons are skipped below.
        for (uint32_t t = 0; t < polygon.fanLength(); ++t) {
            for (int set = 0; mapped && set < mapped->count; ++set) {
                const LwoVMap* vmap = mapped->maps[set];
                auto cached = entriesOfMap.find(vmap);
                if (cached == entriesOfMap.end())
                    cached = entriesOfMap.emplace(vmap, PointEntries(vmap, 2)).first;
                copyVmadUVs(mesh->texCoords[set], *layer, polygon, t, *vmap, cached->second);
            }
            if (polygon.count < 3)
                continue;
            // The shader is resolved once per polygon, on its first real triangle, so a polygon
            // with fewer than three corners never adds a tag shader.
            if (!shader) {
                if (!surface && !tagShaders.count(polygon.surfaceTag))
                    tagShaders.emplace(polygon.surfaceTag, findOrAddShader(shaderName));
                // Inserting later tags does not invalidate this pointer: element references in an
                // unordered_map survive rehashing.
                shader = surface ? &surfaceShaders[std::size_t(surface->index)] : &tagShaders[polygon.surfaceTag];
            }
            // Polygons reaching here have three or more corners, so fanStep is 3 and triangle t
            // starts at corner 3t.
            const uint32_t* corners = layer->cornersOf(polygon) + 3 * t;
            Triangle triangle;
            for (int j = 0; j < 3; ++j)
                triangle.vertexIndex[j] = int(corners[j]);
            // Every triangle of the fan takes the whole polygon's normal and plane offset, not a
            // plane of its own.
            triangle.plane.a = polygon.normal[0];
            triangle.plane.b = polygon.normal[1];
            triangle.plane.c = polygon.normal[2];
            triangle.plane.d = polygon.d;
            triangle.setShader(*shader);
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
    // The chain is freed whether or not conversion succeeded. A null chain from a failed parse
    // makes convertLayer return false, and freeing it does nothing.
    lwo2Free(chain);
    if (converted && withEdges) {
        EdgeMesh* edgeMesh = dynamic_cast<EdgeMesh*>(mesh);
        // A mesh that is not an EdgeMesh makes the edge loaders fail, even though its vertices and
        // triangles are already filled.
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
