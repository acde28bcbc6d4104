// Reading a LightWave object into layers, and the post-processing that
// readies each layer for the mesh conversion. Files and buffers share one
// path: a file is read whole first.
#include "mesh/LwoObject.h"

#include "core/FileBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace {
constexpr float PI = 3.14159265358979323846f;

// Big-endian reads bounded by the end of the current chunk or sub-chunk.
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;

    std::size_t left() const { return std::size_t(end - at); }
    bool u1(uint8_t& v)
    {
        if (left() < 1)
            return false;
        v = *at++;
        return true;
    }
    bool u2(uint16_t& v)
    {
        if (left() < 2)
            return false;
        v = uint16_t(at[0] << 8 | at[1]);
        at += 2;
        return true;
    }
    bool u4(uint32_t& v)
    {
        if (left() < 4)
            return false;
        v = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
        at += 4;
        return true;
    }
    bool f4(float& v)
    {
        uint32_t u;
        if (!u4(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool vec(float* v) { return f4(v[0]) && f4(v[1]) && f4(v[2]); }
    bool vx(uint32_t& v)
    {
        if (left() < 1)
            return false;
        if (at[0] == 0xFF) {
            if (!u4(v))
                return false;
            v &= 0x00FFFFFFu;
            return true;
        }
        uint16_t u;
        if (!u2(u))
            return false;
        v = u;
        return true;
    }
    bool s0(std::string& s)
    {
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(at, 0, left()));
        if (!nul)
            return false;
        s.assign(reinterpret_cast<const char*>(at), std::size_t(nul - at));
        std::size_t length = s.size() + 1;
        at = nul + 1;
        if (length % 2 && left() > 0)
            ++at;
        return true;
    }
    // A chunk (32-bit length) or sub-chunk (16-bit) header; the body must be present.
    bool header(uint32_t& id, Cursor& body, bool sub)
    {
        uint32_t length = 0;
        if (!u4(id))
            return false;
        if (sub) {
            uint16_t short16;
            if (!u2(short16))
                return false;
            length = short16;
        } else if (!u4(length)) {
            return false;
        }
        if (length > left())
            return false;
        body = { at, at + length };
        at += length;
        if (length % 2 && left() > 0)
            ++at;
        return true;
    }
    // Calls each(id, body) for every sub-chunk to the end; false on a damaged
    // header or when each is false.
    template <class Each>
    bool subChunks(Each each)
    {
        while (left() > 0) {
            uint32_t id;
            Cursor body{};
            if (!header(id, body, true) || !each(id, body))
                return false;
        }
        return true;
    }
};

struct Tag {
    uint32_t type;
    uint32_t polygon;
    uint16_t tag;
};

struct Reader {
    LwoObject* object = new LwoObject;
    LwoLayer* first = nullptr;
    LwoLayer* current = nullptr;
    // Polygon tags wait until the whole file is read.
    std::vector<std::vector<Tag>> tags; // per layer
    // The first polygon of the layer's last face chunk; -1 after a skipped one.
    int tagBase = 0;

    ~Reader() {}

    LwoLayer* layer()
    {
        if (!current)
            newLayer();
        return current;
    }
    void newLayer()
    {
        LwoLayer* made = new LwoLayer;
        made->object = object;
        if (current)
            current->next = made;
        else
            first = made;
        current = made;
        tags.emplace_back();
        ++object->layerCount;
    }

    bool layr(Cursor c)
    {
        // Points or tags read before the first LAYR made a layer it takes over.
        if (!current || layrSeen)
            newLayer();
        layrSeen = true;
        uint16_t number = 0, flags = 0, parent = 0;
        if (!c.u2(number) || !c.u2(flags) || !c.vec(current->pivot) || !c.s0(current->name))
            return false;
        current->number = number;
        current->flags = flags;
        if (c.u2(parent))
            current->parent = parent;
        return true;
    }
    bool pnts(Cursor c)
    {
        LwoLayer* l = layer();
        const std::size_t count = c.left() / 12;
        l->positions.reserve(l->positions.size() + count * 3);
        for (std::size_t i = 0; i < count; ++i) {
            float p[3];
            c.vec(p);
            l->positions.insert(l->positions.end(), p, p + 3);
        }
        return true;
    }
    bool bbox(Cursor c)
    {
        LwoLayer* l = layer();
        return c.vec(l->boundsMin) && c.vec(l->boundsMax);
    }
    bool vmap(Cursor c, bool perPolygon)
    {
        LwoVMap* map = new LwoVMap;
        LwoLayer* l = layer();
        if (perPolygon)
            l->vmads.insert(l->vmads.begin(), map);
        else
            l->vmaps.push_back(map);
        map->perPolygon = perPolygon;
        uint16_t dimension = 0;
        if (!c.u4(map->type) || !c.u2(dimension) || !c.s0(map->name))
            return false;
        map->dimension = dimension;
        while (c.left() > 0) {
            uint32_t point = 0, polygon = 0;
            if (!c.vx(point) || (perPolygon && !c.vx(polygon)))
                return false;
            if (c.left() / 4 < dimension)
                return false;
            map->points.push_back(point);
            if (perPolygon)
                map->polygons.push_back(polygon);
            for (int i = 0; i < dimension; ++i) {
                float v;
                c.f4(v);
                map->values.push_back(v);
            }
        }
        return true;
    }
    bool pols(Cursor c)
    {
        LwoLayer* l = layer();
        uint32_t type = 0;
        if (!c.u4(type))
            return false;
        if (type != lwoId("FACE")) {
            tagBase = -1;
            return true;
        }
        tagBase = int(l->polygons.size());
        // A face takes at least eight bytes in practice; the bytes are present.
        l->polygons.reserve(l->polygons.size() + c.left() / 8);
        while (c.left() > 0) {
            uint16_t count = 0;
            if (!c.u2(count))
                return false;
            LwoPolygon polygon;
            polygon.corners.resize(count & 0x03FF);
            for (uint32_t& corner : polygon.corners) {
                if (!c.vx(corner))
                    return false;
            }
            polygon.links.assign(polygon.corners.size(), -1);
            polygon.sequence = int(l->polygons.size());
            l->polygons.push_back(std::move(polygon));
        }
        return true;
    }
    bool ptag(Cursor c)
    {
        layer();
        uint32_t type = 0;
        if (!c.u4(type))
            return false;
        if (tagBase < 0)
            return true; // tags of polygons that were not kept
        while (c.left() > 0) {
            uint32_t polygon = 0;
            uint16_t tag = 0;
            if (!c.vx(polygon) || !c.u2(tag))
                return false;
            tags.back().push_back({ type, polygon + uint32_t(tagBase), tag });
        }
        return true;
    }
    bool tagStrings(Cursor c)
    {
        layer();
        while (c.left() > 0) {
            std::string s;
            if (!c.s0(s))
                return false;
            object->tags.push_back(s);
        }
        return true;
    }
    bool imageMap(Cursor c, LwoSurface& surface, Cursor header)
    {
        LwoImageMap map;
        std::string ordinal;
        if (!header.s0(ordinal))
            return false;
        bool ok = header.subChunks([&](uint32_t id, Cursor body) {
            uint16_t u = 0;
            if (id == lwoId("CHAN"))
                body.u4(map.channel);
            else if (id == lwoId("ENAB") && body.u2(u))
                map.enabled = u != 0;
            return true;
        });
        ok = ok && c.subChunks([&](uint32_t id, Cursor body) {
            uint16_t u = 0;
            if (id == lwoId("PROJ") && body.u2(u))
                map.projection = u;
            else if (id == lwoId("AXIS") && body.u2(u))
                map.axis = u;
            else if (id == lwoId("VMAP"))
                body.s0(map.vmapName);
            else if (id == lwoId("TMAP")) {
                return body.subChunks([&](uint32_t tid, Cursor tbody) {
                    if (tid == lwoId("CNTR"))
                        tbody.vec(map.centre);
                    else if (tid == lwoId("SIZE"))
                        tbody.vec(map.size);
                    return true;
                });
            }
            return true;
        });
        surface.imageMaps.push_back(map);
        return ok;
    }
    bool surf(Cursor c)
    {
        LwoSurface* surface = new LwoSurface;
        object->surfaces.push_back(surface);
        std::string source;
        if (!c.s0(surface->name) || !c.s0(source))
            return false;
        return c.subChunks([&](uint32_t id, Cursor body) {
            if (id == lwoId("TRAN"))
                body.f4(surface->transparency);
            else if (id == lwoId("ADTR"))
                body.f4(surface->additiveTransparency);
            else if (id == lwoId("BLOK")) {
                uint32_t type;
                Cursor header{};
                if (!body.header(type, header, true))
                    return false;
                if (type == lwoId("IMAP"))
                    return imageMap(body, *surface, header);
            }
            return true;
        });
    }
    bool clip(Cursor c)
    {
        LwoClip clip;
        if (!c.u4(clip.index))
            return false;
        return c.subChunks([&](uint32_t id, Cursor body) {
            std::string name;
            if (id == lwoId("STIL") && body.s0(name)) {
                std::size_t slash = name.rfind('/');
                clip.still = slash == std::string::npos ? name : name.substr(slash + 1);
                object->clips.push_back(clip);
            }
            return true;
        });
    }
    // Envelopes are not kept; their span shapes are checked as the format requires.
    bool envl(Cursor c)
    {
        uint32_t index;
        if (!c.vx(index))
            return false;
        return c.subChunks([&](uint32_t id, Cursor body) {
            if (id != lwoId("SPAN"))
                return true;
            uint32_t shape = 0;
            if (!body.u4(shape))
                return false;
            static const char* const SHAPES[] = { "TCB ", "BEZ2", "BEZI", "HERM", "LINE", "STEP" };
            for (const char* known : SHAPES) {
                if (shape == lwoId(known))
                    return true;
            }
            return false;
        });
    }

    bool chunk(uint32_t id, Cursor body)
    {
        if (id == lwoId("LAYR"))
            return layr(body);
        if (id == lwoId("PNTS"))
            return pnts(body);
        if (id == lwoId("BBOX"))
            return bbox(body);
        if (id == lwoId("VMAP"))
            return vmap(body, false);
        if (id == lwoId("VMAD"))
            return vmap(body, true);
        if (id == lwoId("POLS"))
            return pols(body);
        if (id == lwoId("PTAG"))
            return ptag(body);
        if (id == lwoId("TAGS"))
            return tagStrings(body);
        if (id == lwoId("SURF"))
            return surf(body);
        if (id == lwoId("CLIP"))
            return clip(body);
        if (id == lwoId("ENVL"))
            return envl(body);
        return true;
    }

    bool layrSeen = false;
};

void freeObject(LwoObject* object)
{
    if (!object)
        return;
    for (LwoSurface* surface : object->surfaces)
        delete surface;
    delete object;
}

void freeLayers(LwoLayer* chain)
{
    while (chain) {
        LwoLayer* next = chain->next;
        for (LwoVMap* map : chain->vmaps)
            delete map;
        for (LwoVMap* map : chain->vmads)
            delete map;
        delete chain;
        chain = next;
    }
}

// --- Post-processing ---------------------------------------------------------

const float* positionOf(const LwoLayer& l, uint32_t point)
{
    return &l.positions[std::size_t(point) * 3];
}

void normalize(float* v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void crossOf(const float* p0, const float* p1, const float* p2, float* n)
{
    const float a[3] = { p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2] };
    const float b[3] = { p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2] };
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
}

void polygonNormals(LwoLayer& l)
{
    for (LwoPolygon& polygon : l.polygons) {
        if (polygon.corners.size() <= 2)
            continue;
        const float* p0 = positionOf(l, polygon.corners[0]);
        crossOf(p0, positionOf(l, polygon.corners[1]), positionOf(l, polygon.corners.back()), polygon.normal);
        normalize(polygon.normal);
        polygon.d = -(polygon.normal[0] * p0[0] + polygon.normal[1] * p0[1] + polygon.normal[2] * p0[2]);
    }
}

void pointNormals(LwoLayer& l)
{
    l.normals.assign(l.positions.size(), 0.0f);
    for (const LwoPolygon& polygon : l.polygons) {
        for (uint32_t corner : polygon.corners) {
            for (int axis = 0; axis < 3; ++axis)
                l.normals[std::size_t(corner) * 3 + std::size_t(axis)] += polygon.normal[axis];
        }
    }
    for (std::size_t i = 0; i < l.normals.size(); i += 3)
        normalize(&l.normals[i]);
}

void applyTags(LwoLayer& l, const std::vector<Tag>& tags)
{
    const LwoObject& object = *l.object;
    for (const Tag& tag : tags) {
        if (tag.polygon >= l.polygons.size() || tag.tag >= object.tags.size())
            continue;
        LwoPolygon& polygon = l.polygons[tag.polygon];
        if (tag.type == lwoId("SURF")) {
            const std::string& name = object.tags[tag.tag];
            polygon.surface = nullptr;
            for (LwoSurface* surface : object.surfaces) {
                if (surface->name == name) {
                    polygon.surface = surface;
                    break;
                }
            }
            polygon.surfaceTag = polygon.surface ? std::string() : name;
        } else if (tag.type == lwoId("SMGP")) {
            polygon.smoothingGroup = tag.tag;
        } else if (tag.type == lwoId("PART")) {
            polygon.part = tag.tag;
        }
    }
}

float heading(float a, float b)
{
    if (a == 0.0f && b == 0.0f)
        return 0.0f;
    float h = -std::atan2(a, b);
    while (h < 0.0f)
        h += 2.0f * PI;
    return h;
}

// Planar mapping of axis 1 (z, y), 2 (x, z), 3 (x, y) of the scaled point.
void planar(int axis, const float* scaled, float* uv)
{
    switch (axis) {
    case 1:
        uv[0] = scaled[2];
        uv[1] = scaled[1];
        break;
    case 2:
        uv[0] = scaled[0];
        uv[1] = scaled[2];
        break;
    case 3:
        uv[0] = scaled[0];
        uv[1] = scaled[1];
        break;
    default:
        uv[0] = uv[1] = 0.0f;
        break;
    }
}

void projectPoint(const LwoImageMap& map, const float* p, const LwoPolygon* polygon, const LwoLayer& l, float* uv)
{
    float size[3], offset[3], scaled[3];
    for (int axis = 0; axis < 3; ++axis) {
        // A size of 0 maps like 1: no division by zero.
        size[axis] = map.size[axis] != 0.0f ? map.size[axis] : 1.0f;
        offset[axis] = p[axis] - map.centre[axis];
        scaled[axis] = offset[axis] / size[axis] + 0.5f;
    }
    const float x = offset[0], y = offset[1], z = offset[2];
    switch (map.projection) {
    case 1:
        planar(map.axis, scaled, uv);
        break;
    case 2: {
        float n[3] = { 0, 0, 0 };
        if (polygon->corners.size() >= 3) {
            crossOf(positionOf(l, polygon->corners[0]), positionOf(l, polygon->corners[1]),
                positionOf(l, polygon->corners[2]), n);
            normalize(n);
        }
        const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        int axis = 3;
        if (ax >= ay && ax > az)
            axis = 1;
        else if (ay > ax && ay > az)
            axis = 2;
        planar(axis, scaled, uv);
        break;
    }
    case 3: {
        float h, w;
        if (map.axis == 1) {
            h = heading(x, z);
            w = x / size[0];
        } else if (map.axis == 2) {
            h = heading(-x, z);
            w = y / size[1];
        } else {
            h = heading(-x, -y);
            w = z / size[2];
        }
        w += 0.5f;
        if (w < 0.0f)
            w += std::ceil(-w);
        uv[0] = 1.0f - h / (2.0f * PI);
        uv[1] = w;
        break;
    }
    case 4: {
        float a, b, c;
        if (map.axis == 1) {
            a = -z, b = -x, c = -y;
        } else if (map.axis == 2) {
            a = -x, b = -y, c = -z;
        } else {
            a = -x, b = z, c = -y;
        }
        float pitch = 0.0f;
        const float across = std::sqrt(a * a + c * c);
        if (across != 0.0f)
            pitch = std::atan2(b / across, 1.0f);
        else if (b != 0.0f)
            pitch = b > 0.0f ? PI / 2.0f : -PI / 2.0f;
        uv[0] = 1.0f - heading(a, c) / (2.0f * PI);
        uv[1] = 0.5f - pitch / PI;
        break;
    }
    default:
        uv[0] = uv[1] = 0.0f;
    }
}

void projectionCoordinates(LwoLayer& l)
{
    static const char* const KINDS[] = { "", "planar_uv_%d", "cubic_uv_%d", "cylinder_uv_%d", "sphere_uv_%d" };
    for (LwoSurface* surface : l.object->surfaces) {
        for (LwoImageMap& map : surface->imageMaps) {
            if (map.projection < 1 || map.projection > 4)
                continue;
            LwoVMap* made = new LwoVMap;
            l.vmaps.push_back(made);
            char name[32];
            std::snprintf(name, sizeof name, KINDS[map.projection], int(l.vmaps.size()));
            made->type = lwoId("TXUV");
            made->dimension = 2;
            made->name = name;
            const int points = l.pointCount();
            made->points.resize(std::size_t(points));
            made->values.assign(std::size_t(points) * 2, 0.0f);
            for (int i = 0; i < points; ++i)
                made->points[std::size_t(i)] = uint32_t(i);
            if (map.projection == 1) {
                for (int i = 0; i < points; ++i)
                    projectPoint(map, positionOf(l, uint32_t(i)), nullptr, l, &made->values[std::size_t(i) * 2]);
            } else {
                for (const LwoPolygon& polygon : l.polygons) {
                    for (uint32_t corner : polygon.corners)
                        projectPoint(map, positionOf(l, corner), &polygon, l, &made->values[std::size_t(corner) * 2]);
                }
            }
            map.vmapName = made->name;
            break; // the first such block of the surface
        }
    }
}

void linkVertexMaps(LwoLayer& l)
{
    for (const LwoVMap* map : l.vmaps) {
        if (map->type == lwoId("TXUV"))
            l.txuv = map;
        else if (map->type == lwoId("RGB "))
            l.rgb = map;
        else if (map->type == lwoId("RGBA"))
            l.rgba = map;
    }
}

void linkPerPolygonMaps(LwoLayer& l)
{
    if (l.vmads.empty())
        return;
    // Each map's entries by polygon, made when a surface first selects the map.
    std::unordered_map<const LwoVMap*, std::vector<std::vector<int>>> entriesOf;
    for (std::size_t p = 0; p < l.polygons.size(); ++p) {
        LwoPolygon& polygon = l.polygons[p];
        if (!polygon.surface)
            continue;
        LwoVMap* chosen = nullptr;
        for (const LwoImageMap& map : polygon.surface->imageMaps) {
            if ((chosen = const_cast<LwoVMap*>(lwo2FindVMad(&l, map.vmapName))))
                break;
        }
        if (!chosen)
            continue;
        polygon.vmad = chosen;
        auto found = entriesOf.find(chosen);
        if (found == entriesOf.end()) {
            std::vector<std::vector<int>> byPolygon(l.polygons.size());
            for (int e = 0; e < chosen->count(); ++e)
                byPolygon[chosen->polygons[std::size_t(e)]].push_back(e);
            found = entriesOf.emplace(chosen, std::move(byPolygon)).first;
        }
        for (int e : found->second[p]) {
            for (std::size_t c = 0; c < polygon.corners.size(); ++c) {
                if (polygon.links[c] < 0 && polygon.corners[c] == chosen->points[std::size_t(e)]) {
                    polygon.links[c] = e;
                    break;
                }
            }
        }
    }
}

void triangulate(LwoLayer& l)
{
    std::size_t triangles = 0;
    for (const LwoPolygon& polygon : l.polygons)
        triangles += polygon.corners.size() <= 3 ? 1 : polygon.corners.size() - 2;
    std::vector<LwoPolygon> result;
    result.reserve(triangles);
    int sequence = 0;
    for (LwoPolygon& polygon : l.polygons) {
        if (polygon.corners.size() <= 3) {
            polygon.sequence = sequence++;
            result.push_back(std::move(polygon));
            continue;
        }
        for (std::size_t i = 1; i + 1 < polygon.corners.size(); ++i) {
            LwoPolygon triangle;
            triangle.corners = { polygon.corners[0], polygon.corners[i], polygon.corners[i + 1] };
            triangle.links = { polygon.links[0], polygon.links[i], polygon.links[i + 1] };
            triangle.vmad = polygon.vmad;
            std::memcpy(triangle.normal, polygon.normal, sizeof triangle.normal);
            triangle.d = polygon.d;
            triangle.part = polygon.part;
            triangle.smoothingGroup = polygon.smoothingGroup;
            triangle.surface = polygon.surface;
            triangle.surfaceTag = polygon.surfaceTag;
            triangle.sequence = sequence++;
            result.push_back(std::move(triangle));
        }
    }
    l.polygons = std::move(result);
}

void splitVertices(LwoLayer& l)
{
    std::vector<bool> seen(std::size_t(l.pointCount()), false);
    for (LwoPolygon& polygon : l.polygons) {
        for (std::size_t c = 0; c < polygon.corners.size(); ++c) {
            if (polygon.links[c] < 0)
                continue;
            uint32_t point = polygon.corners[c];
            if (!seen[point]) {
                seen[point] = true;
                continue;
            }
            uint32_t made = uint32_t(l.pointCount());
            for (int axis = 0; axis < 3; ++axis) {
                l.positions.push_back(l.positions[std::size_t(point) * 3 + std::size_t(axis)]);
                l.normals.push_back(l.normals[std::size_t(point) * 3 + std::size_t(axis)]);
            }
            seen.push_back(true);
            polygon.corners[c] = made;
            polygon.vmad->points[std::size_t(polygon.links[c])] = made;
        }
    }
}

void computeBounds(LwoLayer& l)
{
    if (l.positions.empty())
        return;
    for (int axis = 0; axis < 3; ++axis)
        l.boundsMin[axis] = l.boundsMax[axis] = l.positions[std::size_t(axis)];
    for (std::size_t i = 0; i < l.positions.size(); i += 3) {
        for (int axis = 0; axis < 3; ++axis) {
            l.boundsMin[axis] = std::min(l.boundsMin[axis], l.positions[i + std::size_t(axis)]);
            l.boundsMax[axis] = std::max(l.boundsMax[axis], l.positions[i + std::size_t(axis)]);
        }
    }
}

// Polygons grouped by surface in the order surfaces first occur; transparent surfaces last.
void orderBySurface(LwoLayer& l)
{
    std::vector<const LwoSurface*> clear, transparent;
    std::unordered_map<const LwoSurface*, std::size_t> group;
    std::vector<std::size_t> groupOf(l.polygons.size());
    for (std::size_t p = 0; p < l.polygons.size(); ++p) {
        const LwoSurface* s = l.polygons[p].surface;
        auto found = group.find(s);
        if (found == group.end()) {
            bool isClear = !s || (s->transparency == 0.0f && s->additiveTransparency == 0.0f);
            auto& list = isClear ? clear : transparent;
            found = group.emplace(s, (isClear ? 0 : std::size_t(1) << 31) + list.size()).first;
            list.push_back(s);
        }
        groupOf[p] = found->second;
    }
    if (group.size() <= 1)
        return;
    // Bucket by group: clear groups in order, then the transparent ones.
    std::vector<std::vector<LwoPolygon>> buckets(clear.size() + transparent.size());
    for (std::size_t p = 0; p < l.polygons.size(); ++p) {
        std::size_t g = groupOf[p];
        std::size_t bucket = g >= (std::size_t(1) << 31) ? clear.size() + (g - (std::size_t(1) << 31)) : g;
        buckets[bucket].push_back(std::move(l.polygons[p]));
    }
    l.polygons.clear();
    for (auto& bucket : buckets)
        for (LwoPolygon& polygon : bucket)
            l.polygons.push_back(std::move(polygon));
}

bool validIndices(const LwoLayer& l)
{
    const uint32_t points = uint32_t(l.pointCount());
    for (const LwoPolygon& polygon : l.polygons) {
        for (uint32_t corner : polygon.corners) {
            if (corner >= points)
                return false;
        }
    }
    return true;
}

void dropEntriesOutside(LwoLayer& l)
{
    // Entries whose point (or polygon) is not in the layer are dropped.
    const uint32_t points = uint32_t(l.pointCount());
    const uint32_t polygons = uint32_t(l.polygons.size());
    for (std::vector<LwoVMap*>* maps : { &l.vmaps, &l.vmads }) {
        for (LwoVMap* map : *maps) {
            bool outside = false;
            for (int e = 0; e < map->count() && !outside; ++e) {
                outside = map->points[std::size_t(e)] >= points
                    || (map->perPolygon && map->polygons[std::size_t(e)] >= polygons);
            }
            if (!outside)
                continue;
            LwoVMap kept;
            for (int e = 0; e < map->count(); ++e) {
                if (map->points[std::size_t(e)] >= points
                    || (map->perPolygon && map->polygons[std::size_t(e)] >= polygons))
                    continue;
                kept.points.push_back(map->points[std::size_t(e)]);
                if (map->perPolygon)
                    kept.polygons.push_back(map->polygons[std::size_t(e)]);
                kept.values.insert(kept.values.end(), map->entry(e), map->entry(e) + map->dimension);
            }
            map->points.swap(kept.points);
            map->polygons.swap(kept.polygons);
            map->values.swap(kept.values);
        }
    }
}

bool postProcess(LwoLayer& l, const std::vector<Tag>& tags)
{
    if (!validIndices(l))
        return false;
    dropEntriesOutside(l);
    polygonNormals(l);
    pointNormals(l);
    applyTags(l, tags);
    projectionCoordinates(l);
    linkVertexMaps(l);
    linkPerPolygonMaps(l);
    triangulate(l);
    splitVertices(l);
    computeBounds(l);
    orderBySurface(l);
    return true;
}

LwoLayer* parse(const std::string& name, const uint8_t* data, std::size_t size, bool fromFile)
{
    Reader reader;
    Cursor file{ data, data + size };
    uint32_t form = 0, length = 0, type = 0;
    if (!file.u4(form) || form != lwoId("FORM") || !file.u4(length) || !file.u4(type) || type != lwoId("LWO2")) {
        freeObject(reader.object);
        return nullptr;
    }
    // The FORM's chunks: as many as its length holds, within the data present.
    Cursor chunks{ file.at, file.at + std::min<std::size_t>(length >= 4 ? length - 4 : 0, file.left()) };
    bool ok = length >= 4 && std::size_t(length - 4) <= file.left();
    try {
        while (ok && chunks.left() > 0) {
            uint32_t id;
            Cursor body{};
            ok = chunks.header(id, body, false) && reader.chunk(id, body);
        }
        int position = 1;
        for (LwoLayer* l = reader.first; ok && l; l = l->next, ++position) {
            ok = postProcess(*l, reader.tags[std::size_t(position - 1)]);
            if (!l->name.empty())
                continue;
            if (!fromFile) {
                if (l == reader.first)
                    l->name = name;
            } else if (reader.object->layerCount > 1) {
                l->name = name + ":" + std::to_string(position);
            } else {
                l->name = name;
            }
        }
        ok = ok && reader.first;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        freeLayers(reader.first);
        freeObject(reader.object);
        return nullptr;
    }
    return reader.first;
}
}

LwoLayer* lwo2Load(const std::string& path)
{
    FileBytes bytes;
    if (!bytes.readFile(path))
        return nullptr;
    return parse(path, bytes.bytes(), bytes.size(), true);
}

LwoLayer* lwo2LoadBuffer(const std::string& name, const char* data, std::size_t size)
{
    if (!data)
        return nullptr;
    return parse(name, reinterpret_cast<const uint8_t*>(data), size, false);
}

void lwo2Free(LwoLayer* chain)
{
    LwoObject* object = chain ? chain->object : nullptr;
    freeLayers(chain);
    freeObject(object);
}

const LwoVMap* lwo2FindVMap(const LwoLayer* layer, const std::string& name)
{
    for (const LwoVMap* map : layer->vmaps) {
        if (map->name == name)
            return map;
    }
    return nullptr;
}

const LwoVMap* lwo2FindVMad(const LwoLayer* layer, const std::string& name)
{
    for (const LwoVMap* map : layer->vmads) {
        if (map->name == name)
            return map;
    }
    return nullptr;
}
