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

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {
constexpr float PI = 3.14159265358979323846f;

// The big-endian half-word and word at p, and the index of a four-byte VX
// there (a two-byte VX is the half-word).
inline uint32_t bigEndian16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}
inline uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline uint32_t longIndex(const uint8_t* p)
{
    return bigEndian32(p) & 0x00FFFFFFu;
}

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
        v = uint16_t(bigEndian16(at));
        at += 2;
        return true;
    }
    bool u4(uint32_t& v)
    {
        if (left() < 4)
            return false;
        v = bigEndian32(at);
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

// `count` big-endian floats from `in`, which holds them.
void bigEndianFloats(const uint8_t* in, std::size_t count, float* out)
{
    for (std::size_t i = 0; i < count; ++i, in += 4) {
        const uint32_t bits = bigEndian32(in);
        std::memcpy(out + i, &bits, 4);
    }
}

// The corners of a face of n corners all of one width (the common
// triangles and quads), their widths checked at once and the corners read
// without a test each. Calls corner(k, point) for each; false, calling
// nothing, when the widths differ or the bytes end inside the corners.
// The loops are unrolled by the pragmas: -O2 leaves them rolled.
template <uint32_t n, class Corner>
bool evenCorners(const uint8_t* p, std::size_t left, std::size_t& length, Corner corner)
{
    if (left >= 2 * n) {
        uint32_t anyLong = 0; // bit 8 of a lead byte plus one: 0xFF
#pragma GCC unroll 4
        for (uint32_t k = 0; k < n; ++k)
            anyLong |= uint32_t(p[2 * k]) + 1;
        if (!(anyLong & 0x100u)) {
#pragma GCC unroll 4
            for (uint32_t k = 0; k < n; ++k)
                corner(k, bigEndian16(p + 2 * k));
            length = 2 * n;
            return true;
        }
    }
    if (left >= 4 * n) {
        uint32_t allLong = 0xFF;
#pragma GCC unroll 4
        for (uint32_t k = 0; k < n; ++k)
            allLong &= p[4 * k];
        if (allLong == 0xFF) {
#pragma GCC unroll 4
            for (uint32_t k = 0; k < n; ++k)
                corner(k, longIndex(p + 4 * k));
            length = 4 * n;
            return true;
        }
    }
    return false;
}

// A polygon chunk's faces: each a U2 whose low 10 bits count its corners,
// then the corners as VX. Calls corner(k, point) for the k-th corner of each
// face and face(corner count) after each face; false when the bytes end
// inside a face.
template <class Corner, class Face>
bool walkFaces(const uint8_t* bytes, std::size_t size, Corner corner, Face face)
{
    std::size_t at = 0;
    while (at < size) {
        if (size - at < 2)
            return false;
        const uint32_t count = bigEndian16(bytes + at) & 0x03FFu;
        at += 2;
        std::size_t length = 0;
        if ((count == 4 && evenCorners<4>(bytes + at, size - at, length, corner))
            || (count == 3 && evenCorners<3>(bytes + at, size - at, length, corner))) {
            at += length;
            face(count);
            continue;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (at + 2 > size)
                return false;
            if (bytes[at] == 0xFF) {
                if (at + 4 > size)
                    return false;
                corner(i, longIndex(bytes + at));
                at += 4;
            } else {
                corner(i, bigEndian16(bytes + at));
                at += 2;
            }
        }
        face(count);
    }
    return true;
}

// Room for `size` elements, at least twice the room before when it grows,
// so that an object of many small chunks is still read in linear time.
template <class T>
void reserveGrowing(std::vector<T>& list, std::size_t size)
{
    if (size > list.capacity())
        list.reserve(std::max(size, 2 * list.capacity()));
}

struct Tag {
    uint32_t type;
    uint32_t polygon;
    uint16_t tag;
};

// A polygon tag: SURF holds the tag itself until the surfaces are known, SMGP
// and PART their values; other types change nothing.
void applyTag(LwoPolygon& polygon, uint32_t type, uint16_t tag)
{
    if (type == lwoId("SURF")) {
        polygon.surface = -1;
        polygon.surfaceTag = tag;
    } else if (type == lwoId("SMGP")) {
        polygon.smoothingGroup = tag;
    } else if (type == lwoId("PART")) {
        polygon.part = tag;
    }
}

struct Reader {
    LwoObject* object = new LwoObject;
    LwoLayer* first = nullptr;
    LwoLayer* current = nullptr;
    // Per layer, the polygon tags that wait until the whole file is read: a
    // tag of a polygon or a tag string not read yet, and every tag after it.
    std::vector<std::vector<Tag>> tags;
    // Whether the layer's last polygon chunk was kept: the tags after a
    // skipped one are its polygons' and are dropped with them.
    bool polygonsKept = true;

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
        polygonsKept = true;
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
        const std::size_t first = l->positions.size();
        l->positions.resize(first + count * 3);
        bigEndianFloats(c.at, count * 3, l->positions.data() + first);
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
        // Per-polygon maps are turned newest first once the file is read.
        (perPolygon ? l->vmads : l->vmaps).push_back(map);
        map->perPolygon = perPolygon;
        uint16_t dimension = 0;
        if (!c.u4(map->type) || !c.u2(dimension) || !c.s0(map->name))
            return false;
        map->dimension = dimension;
        // An entry takes at least two bytes per index and four per value:
        // the lists are sized for the most the bytes hold, then cut.
        const std::size_t most = c.left() / ((perPolygon ? 4 : 2) + 4 * std::size_t(dimension));
        map->points.resize(most);
        if (perPolygon)
            map->polygons.resize(most);
        map->values.resize(most * dimension);
        std::size_t entries = 0;
        float* values = map->values.data();
        const std::size_t step = 2 + 4 * std::size_t(dimension); // an entry of a two-byte index
        while (c.left() > 0) {
            // The common entry of a point map, without the cursor's tests.
            if (!perPolygon) {
                for (; c.left() >= step && c.at[0] != 0xFF; c.at += step, values += dimension, ++entries) {
                    map->points[entries] = bigEndian16(c.at);
                    bigEndianFloats(c.at + 2, dimension, values);
                }
                if (c.left() == 0)
                    break;
            }
            uint32_t point = 0, polygon = 0;
            if (!c.vx(point) || (perPolygon && !c.vx(polygon)))
                return false;
            if (c.left() / 4 < dimension)
                return false;
            map->points[entries] = point;
            if (perPolygon)
                map->polygons[entries] = polygon;
            bigEndianFloats(c.at, dimension, values);
            c.at += 4 * std::size_t(dimension);
            values += dimension;
            ++entries;
        }
        map->points.resize(entries);
        if (perPolygon)
            map->polygons.resize(entries);
        map->values.resize(entries * dimension);
        return true;
    }
    bool pols(Cursor c)
    {
        LwoLayer* l = layer();
        uint32_t type = 0;
        if (!c.u4(type))
            return false;
        polygonsKept = type == lwoId("FACE");
        if (!polygonsKept)
            return true;
        // Counted first, so that the lists are sized once (the bytes bound
        // every count); then each polygon's corners are decoded into its fan.
        std::size_t polygons = 0, corners = 0;
        const bool whole = walkFaces(c.at, c.left(), [](uint32_t, uint32_t) {}, [&](uint32_t count) {
            LwoPolygon polygon;
            polygon.count = uint16_t(count);
            ++polygons;
            corners += polygon.fanCorners();
        });
        if (!whole)
            return false;
        const std::size_t firstCorner = l->corners.size();
        reserveGrowing(l->polygons, l->polygons.size() + polygons);
        l->corners.resize(firstCorner + corners);
        uint32_t* const fans = l->corners.data();
        uint32_t next = uint32_t(firstCorner), first = 0, previous = 0;
        const auto corner = [&](uint32_t k, uint32_t point) {
            if (k < 3) {
                fans[next + k] = point;
            } else {
                uint32_t* triangle = fans + next + 3 * (k - 2);
                triangle[0] = first;
                triangle[1] = previous;
                triangle[2] = point;
            }
            if (k == 0)
                first = point;
            previous = point;
        };
        return walkFaces(c.at, c.left(), corner, [&](uint32_t count) {
            LwoPolygon& polygon = l->polygons.emplace_back();
            polygon.first = next;
            polygon.count = uint16_t(count);
            polygon.sequence = int(l->triangulatedCount);
            l->triangulatedCount += polygon.fanLength();
            next += polygon.fanCorners();
        });
    }
    bool ptag(Cursor c)
    {
        layer();
        uint32_t type = 0;
        if (!c.u4(type))
            return false;
        if (!polygonsKept)
            return true;
        if (type == lwoId("SURF"))
            return tagEntries<lwoId("SURF")>(c);
        if (type == lwoId("SMGP"))
            return tagEntries<lwoId("SMGP")>(c);
        if (type == lwoId("PART"))
            return tagEntries<lwoId("PART")>(c);
        return true;
    }
    // A PTAG's entries of one type, each naming a polygon of the layer by its
    // place in the layer's list: each applied at once while none waits, and
    // each kept to wait from the first that cannot be.
    template <uint32_t type>
    bool tagEntries(Cursor c)
    {
        std::vector<Tag>& waiting = tags.back();
        // In locals: the polygons' stores cannot change them.
        LwoPolygon* const polygons = current->polygons.data();
        const std::size_t polygonCount = current->polygons.size(), tagCount = object->tags.size();
        while (c.left() > 0) {
            // The common entry, a two-byte index and its tag, without the cursor's tests.
            for (; c.left() >= 4 && c.at[0] != 0xFF; c.at += 4) {
                const uint32_t polygon = bigEndian16(c.at);
                const uint16_t tag = uint16_t(bigEndian16(c.at + 2));
                if (!waiting.empty() || polygon >= polygonCount || tag >= tagCount)
                    break;
                applyTag(polygons[polygon], type, tag);
            }
            if (c.left() == 0)
                break;
            uint32_t polygon = 0;
            uint16_t tag = 0;
            if (!c.vx(polygon) || !c.u2(tag))
                return false;
            if (waiting.empty() && polygon < polygonCount && tag < tagCount) {
                applyTag(polygons[polygon], type, tag);
                continue;
            }
            if (waiting.empty())
                waiting.reserve(c.left() / 4 + 1);
            waiting.push_back({ type, polygon, tag });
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
        surface->index = int(object->surfaces.size());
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

inline void crossOf(const float* p0, const float* p1, const float* p2, float* n)
{
    const float a[3] = { p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2] };
    const float b[3] = { p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2] };
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
}

#if defined(__SSE2__)
// Four vectors, held as lanes of x, y and z, normalised each as normalize()
// does it alone: one square root and one division per axis of its own.
void normalizeFour(__m128& x, __m128& y, __m128& z)
{
    const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    const __m128 keep = _mm_cmpeq_ps(length, _mm_setzero_ps());
    const auto divided = [&](__m128 v) {
        return _mm_or_ps(_mm_and_ps(keep, v), _mm_andnot_ps(keep, _mm_div_ps(v, length)));
    };
    x = divided(x), y = divided(y), z = divided(z);
}
#endif

void normalizeFour(float* x, float* y, float* z)
{
#if defined(__SSE2__)
    __m128 vx = _mm_loadu_ps(x), vy = _mm_loadu_ps(y), vz = _mm_loadu_ps(z);
    normalizeFour(vx, vy, vz);
    _mm_storeu_ps(x, vx);
    _mm_storeu_ps(y, vy);
    _mm_storeu_ps(z, vz);
#else
    for (int i = 0; i < 4; ++i) {
        float v[3] = { x[i], y[i], z[i] };
        normalize(v);
        x[i] = v[0], y[i] = v[1], z[i] = v[2];
    }
#endif
}

// The place of the first of the values that is `limit` or more, or
// `count`; sixteen at a time.
std::size_t firstAtLeast(const uint32_t* values, std::size_t count, uint32_t limit)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Unsigned order as signed order with the top bit flipped.
    const __m128i flip = _mm_set1_epi32(INT32_MIN);
    const __m128i highest = _mm_set1_epi32(int32_t((limit - 1) ^ 0x80000000u));
    if (limit > 0) {
        for (; i + 16 <= count; i += 16) {
            __m128i above = _mm_setzero_si128();
            for (std::size_t k = 0; k < 16; k += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i + k));
                above = _mm_or_si128(above, _mm_cmpgt_epi32(_mm_xor_si128(v, flip), highest));
            }
            if (_mm_movemask_epi8(above))
                break;
        }
    }
#endif
    for (; i < count; ++i) {
        if (values[i] >= limit)
            return i;
    }
    return count;
}

// Calls each(point) for the polygon's corners in file order: the fan's first
// two places, then the third of each of its triangles.
template <class Each>
void eachFileCorner(const LwoPolygon& polygon, const uint32_t* fan, Each each)
{
    if (polygon.count == 4) { // the common quad, without the loops' tests
        each(fan[0]), each(fan[1]), each(fan[2]), each(fan[5]);
        return;
    }
    for (uint32_t k = 0; k < polygon.count && k < 2; ++k)
        each(fan[k]);
    for (uint32_t k = 2; k < polygon.count; ++k)
        each(fan[3 * k - 4]);
}

// Normals are taken in runs: the run's vectors written first, then
// normalised four at a time, then used, so that the vector loads find the
// scalar stores done and the divisions of a run overlap.
constexpr std::size_t NORMAL_RUN = 64;

// The first `run` vectors of a run, the lanes after them to a multiple of four zeroed.
void normalizeRun(float* x, float* y, float* z, std::size_t run)
{
    for (std::size_t b = run; b % 4; ++b)
        x[b] = y[b] = z[b] = 0.0f;
    for (std::size_t b = 0; b < run; b += 4)
        normalizeFour(x + b, y + b, z + b);
}

// The point normals are summed in their own list, four floats a point (the
// fourth zero) so that a corner's normal is added as one, then normalised
// and packed to three floats a point in place, front to back.
inline void addNormal(float* sum, const float* normal)
{
#if defined(__SSE2__)
    const __m128 lanes = _mm_set_ps(0.0f, normal[2], normal[1], normal[0]);
    _mm_storeu_ps(sum, _mm_add_ps(_mm_loadu_ps(sum), lanes));
#else
    for (int i = 0; i < 3; ++i)
        sum[i] += normal[i];
#endif
}

// The sums of `points`, four floats each and four points past the last,
// normalised into three floats each from the start of the list; the box of
// the positions. Each as normalize(), std::min and std::max take them alone
// (a NaN coordinate is passed over).
void packNormalsAndBound(float* sums, const float* p, uint32_t points, float* low, float* high)
{
#if defined(__SSE2__)
    const auto point = [&](uint32_t i) {
        const float* q = p + std::size_t(i) * 3;
        // The last point without the float past it.
        return i + 1 < points ? _mm_loadu_ps(q) : _mm_set_ps(0.0f, q[2], q[1], q[0]);
    };
    __m128 lowest = point(0), highest = lowest;
    for (uint32_t start = 0; start < points; start += 4) {
        // Four points read before they are written: what is written lies
        // before what the next four read.
        const float* sum = sums + std::size_t(start) * 4;
        __m128 x = _mm_loadu_ps(sum), y = _mm_loadu_ps(sum + 4), z = _mm_loadu_ps(sum + 8), w = _mm_loadu_ps(sum + 12);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        normalizeFour(x, y, z);
        w = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const __m128 normal[4] = { x, y, z, w };
        for (uint32_t b = 0; b < 4 && start + b < points; ++b) {
            // The fourth lane lands where the next normal is written after it.
            _mm_storeu_ps(sums + std::size_t(start + b) * 3, normal[b]);
            const __m128 position = point(start + b);
            lowest = _mm_min_ps(position, lowest);
            highest = _mm_max_ps(position, highest);
        }
    }
    alignas(16) float lows[4], highs[4];
    _mm_store_ps(lows, lowest);
    _mm_store_ps(highs, highest);
    std::copy_n(lows, 3, low);
    std::copy_n(highs, 3, high);
#else
    std::copy_n(p, 3, low);
    std::copy_n(p, 3, high);
    for (uint32_t i = 0; i < points; ++i) {
        float* normal = sums + std::size_t(i) * 3;
        std::copy_n(sums + std::size_t(i) * 4, 3, normal);
        normalize(normal);
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[std::size_t(i) * 3 + axis]);
            high[axis] = std::max(high[axis], p[std::size_t(i) * 3 + axis]);
        }
    }
#endif
}

// Each polygon's normal and plane from its first, second and last corners;
// each point's normal the normalised sum of its polygons' normals, added in
// list order once per corner; the layer's box from the positions. False
// when a corner names no point.
bool normalsAndBounds(LwoLayer& l)
{
    const uint32_t points = uint32_t(l.pointCount());
    // Every corner of the file is in the fans.
    if (firstAtLeast(l.corners.data(), l.corners.size(), points) != l.corners.size())
        return false;
    l.normals.assign((std::size_t(points) + 3) * 4, 0.0f);
    float* sums = l.normals.data();
    const uint32_t* corners = l.corners.data();
    LwoPolygon* polygons = l.polygons.data();
    const std::size_t count = l.polygons.size();
    alignas(16) float x[NORMAL_RUN], y[NORMAL_RUN], z[NORMAL_RUN];
    for (std::size_t start = 0; start < count; start += NORMAL_RUN) {
        const std::size_t run = std::min(NORMAL_RUN, count - start);
        for (std::size_t b = 0; b < run; ++b) {
            const LwoPolygon& polygon = polygons[start + b];
            const uint32_t* fan = corners + polygon.first;
            float n[3] = { 0, 0, 0 };
            if (polygon.count > 2)
                crossOf(positionOf(l, fan[0]), positionOf(l, fan[1]), positionOf(l, fan[polygon.fanCorners() - 1]), n);
            x[b] = n[0], y[b] = n[1], z[b] = n[2];
        }
        normalizeRun(x, y, z, run);
        for (std::size_t b = 0; b < run; ++b) {
            LwoPolygon& polygon = polygons[start + b];
            const uint32_t* fan = corners + polygon.first;
            if (polygon.count > 2) {
                const float* p0 = positionOf(l, fan[0]);
                const float nx = x[b], ny = y[b], nz = z[b];
                polygon.normal[0] = nx, polygon.normal[1] = ny, polygon.normal[2] = nz;
                polygon.d = -(nx * p0[0] + ny * p0[1] + nz * p0[2]);
            }
            // In locals: the sums' stores cannot change them.
            const float normal[3] = { polygon.normal[0], polygon.normal[1], polygon.normal[2] };
            eachFileCorner(polygon, fan, [&](uint32_t point) { addNormal(sums + std::size_t(point) * 4, normal); });
        }
    }
    if (points > 0)
        packNormalsAndBound(sums, l.positions.data(), points, l.boundsMin, l.boundsMax);
    l.normals.resize(l.positions.size());
    return true;
}

// Per tag string, the first surface of that name, or none.
std::vector<LwoSurface*> surfacesOfTags(LwoObject& object)
{
    object.surfaceByName.clear();
    for (LwoSurface* surface : object.surfaces)
        object.surfaceByName.emplace(surface->name, surface);
    std::vector<LwoSurface*> result(object.tags.size(), nullptr);
    for (std::size_t t = 0; t < object.tags.size(); ++t) {
        auto found = object.surfaceByName.find(object.tags[t]);
        if (found != object.surfaceByName.end())
            result[t] = found->second;
    }
    return result;
}

// The tags that waited, then each polygon's SURF tag turned into the surface
// of that name (the tag stays where no surface has it).
void applyTags(LwoLayer& l, const std::vector<Tag>& tags, const std::vector<LwoSurface*>& surfaceOfTag)
{
    for (const Tag& tag : tags) {
        if (tag.polygon < l.polygons.size() && tag.tag < surfaceOfTag.size())
            applyTag(l.polygons[tag.polygon], tag.type, tag.tag);
    }
    for (LwoPolygon& polygon : l.polygons) {
        if (polygon.surfaceTag < 0)
            continue;
        if (const LwoSurface* surface = surfaceOfTag[std::size_t(polygon.surfaceTag)]) {
            polygon.surface = surface->index;
            polygon.surfaceTag = -1;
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
        if (polygon->count >= 3) {
            const uint32_t* corners = l.cornersOf(*polygon);
            crossOf(positionOf(l, corners[0]), positionOf(l, corners[1]), positionOf(l, corners[2]), n);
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

// The polygons of each surface, in list order: offsets by surface index into one list.
struct PolygonsBySurface {
    std::vector<uint32_t> start; // surfaces + 1
    std::vector<uint32_t> polygons;

    explicit PolygonsBySurface(const LwoLayer& l)
    {
        start.assign(l.object->surfaces.size() + 1, 0);
        for (const LwoPolygon& polygon : l.polygons) {
            if (polygon.surface >= 0)
                ++start[std::size_t(polygon.surface) + 1];
        }
        for (std::size_t s = 1; s < start.size(); ++s)
            start[s] += start[s - 1];
        polygons.resize(start.back());
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (std::size_t p = 0; p < l.polygons.size(); ++p) {
            if (l.polygons[p].surface >= 0)
                polygons[next[std::size_t(l.polygons[p].surface)]++] = uint32_t(p);
        }
    }
};

// The surface's first image map with a projection, or none.
LwoImageMap* projectedMap(LwoSurface& surface)
{
    for (LwoImageMap& map : surface.imageMaps) {
        if (map.projection >= 1 && map.projection <= 4)
            return &map;
    }
    return nullptr;
}

// The name of a projection's map, numbered by the layer's maps with it.
std::string projectionName(const LwoImageMap& map, std::size_t number)
{
    static const char* const KINDS[] = { "", "planar_uv_%d", "cubic_uv_%d", "cylinder_uv_%d", "sphere_uv_%d" };
    char name[32];
    std::snprintf(name, sizeof name, KINDS[map.projection], int(number));
    return name;
}

// The projected maps named as a layer of `maps` vertex maps, had it been
// projected, names them: the names its conversion would look up.
void nameProjectedMaps(LwoObject& object, std::size_t maps)
{
    for (LwoSurface* surface : object.surfaces) {
        if (LwoImageMap* map = projectedMap(*surface))
            map->vmapName = projectionName(*map, ++maps);
    }
}

// Each surface's first block with a projection gets a vertex map of its own,
// which the block names from then on. Its entries are the points of the
// polygons whose surfaces read the map (the conversion's channel maps), each
// mapped by its position or, for the kinds that need a face, by the last
// polygon in the list that has the point.
void projectionCoordinates(LwoLayer& l)
{
    std::unordered_map<const LwoVMap*, const LwoImageMap*> made;
    std::vector<LwoVMap*> madeInOrder;
    bool needFaces = false;
    for (LwoSurface* surface : l.object->surfaces) {
        LwoImageMap* map = projectedMap(*surface);
        if (!map)
            continue;
        LwoVMap* vmap = new LwoVMap;
        l.vmaps.push_back(vmap);
        vmap->type = lwoId("TXUV");
        vmap->dimension = 2;
        vmap->name = projectionName(*map, l.vmaps.size());
        l.vmapByName.emplace(vmap->name, vmap);
        map->vmapName = vmap->name;
        made.emplace(vmap, map);
        madeInOrder.push_back(vmap);
        needFaces = needFaces || map->projection != 1;
    }
    if (made.empty())
        return;

    // The surfaces that read each made map.
    std::unordered_map<const LwoVMap*, std::vector<const LwoSurface*>> readers;
    for (const LwoSurface* surface : l.object->surfaces) {
        const LwoVMap* maps[LWO_UV_CHANNELS];
        lwo2ChannelMaps(&l, surface, maps);
        for (int c = 0; c < LWO_UV_CHANNELS; ++c) {
            if (maps[c] && made.count(maps[c]) && std::find(maps, maps + c, maps[c]) == maps + c)
                readers[maps[c]].push_back(surface);
        }
    }
    std::vector<int> lastPolygon;
    if (needFaces) {
        lastPolygon.assign(std::size_t(l.pointCount()), -1);
        for (std::size_t p = 0; p < l.polygons.size(); ++p) {
            const uint32_t* corners = l.cornersOf(l.polygons[p]);
            for (uint32_t c = 0; c < l.polygons[p].fanCorners(); ++c)
                lastPolygon[corners[c]] = int(p);
        }
    }
    const PolygonsBySurface bySurface(l);
    std::vector<int> stamp(std::size_t(l.pointCount()), -1);
    for (std::size_t m = 0; m < madeInOrder.size(); ++m) {
        LwoVMap& vmap = *madeInOrder[m];
        const LwoImageMap& map = *made[&vmap];
        for (const LwoSurface* surface : readers[&vmap]) {
            for (uint32_t i = bySurface.start[std::size_t(surface->index)];
                 i < bySurface.start[std::size_t(surface->index) + 1]; ++i) {
                const LwoPolygon& polygon = l.polygons[bySurface.polygons[i]];
                const uint32_t* corners = l.cornersOf(polygon);
                for (uint32_t c = 0; c < polygon.fanCorners(); ++c) {
                    if (stamp[corners[c]] != int(m)) {
                        stamp[corners[c]] = int(m);
                        vmap.points.push_back(corners[c]);
                    }
                }
            }
        }
        std::sort(vmap.points.begin(), vmap.points.end());
        vmap.values.resize(vmap.points.size() * 2);
        for (std::size_t e = 0; e < vmap.points.size(); ++e) {
            const uint32_t point = vmap.points[e];
            const LwoPolygon* face = map.projection == 1 ? nullptr : &l.polygons[std::size_t(lastPolygon[point])];
            projectPoint(map, positionOf(l, point), face, l, &vmap.values[e * 2]);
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

// Each surface selects the map of its first image map that names a
// per-polygon map; each entry of a selected map whose polygon selected it is
// linked to the polygon's first unlinked corner of the entry's point, and so
// are that corner's copies in the polygon's fan.
void linkPerPolygonMaps(LwoLayer& l)
{
    if (l.vmads.empty())
        return;
    const std::vector<LwoSurface*>& surfaces = l.object->surfaces;
    std::vector<LwoVMap*>& selected = l.vmadOfSurface;
    selected.assign(surfaces.size(), nullptr);
    for (std::size_t s = 0; s < surfaces.size(); ++s) {
        for (const LwoImageMap& map : surfaces[s]->imageMaps) {
            auto found = l.vmadByName.find(map.vmapName);
            if (found != l.vmadByName.end()) {
                selected[s] = found->second;
                break;
            }
        }
    }
    l.links.assign(l.corners.size(), -1);
    std::vector<LwoVMap*> maps(selected);
    std::sort(maps.begin(), maps.end());
    maps.erase(std::unique(maps.begin(), maps.end()), maps.end());
    for (const LwoVMap* vmad : maps) {
        if (!vmad)
            continue;
        for (int e = 0; e < vmad->count(); ++e) {
            const LwoPolygon& polygon = l.polygons[vmad->polygons[std::size_t(e)]];
            if (l.vmadOf(polygon) != vmad)
                continue;
            const uint32_t point = vmad->points[std::size_t(e)];
            int* links = l.links.data() + polygon.first;
            const uint32_t* corners = l.cornersOf(polygon);
            for (uint32_t k = 0; k < polygon.count; ++k) {
                const uint32_t place = LwoPolygon::fanPlace(k);
                if (links[place] >= 0 || corners[place] != point)
                    continue;
                if (polygon.count <= 3) {
                    links[place] = e;
                } else if (k == 0) {
                    for (uint32_t t = 0; t < polygon.fanLength(); ++t)
                        links[3 * t] = e;
                } else {
                    // The second corner of triangle k - 1, the third of triangle k - 2.
                    if (k + 1 < polygon.count)
                        links[3 * (k - 1) + 1] = e;
                    if (k >= 2)
                        links[place] = e;
                }
                break;
            }
        }
    }
}

void splitVertices(LwoLayer& l)
{
    if (l.links.empty())
        return;
    std::vector<bool> seen(std::size_t(l.pointCount()), false);
    for (const LwoPolygon& polygon : l.polygons) {
        for (uint32_t c = polygon.first; c < polygon.first + polygon.fanCorners(); ++c) {
            if (l.links[c] < 0)
                continue;
            uint32_t point = l.corners[c];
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
            l.corners[c] = made;
            l.vmadOf(polygon)->points[std::size_t(l.links[c])] = made;
        }
    }
}

// Polygons grouped by surface in the order surfaces first occur; transparent
// surfaces last. The polygons move in place; their corners stay where they are.
void orderBySurface(LwoLayer& l)
{
    const std::size_t surfaces = l.object->surfaces.size();
    // Group of each surface index (the last index: no surface), by first use.
    constexpr uint32_t NONE = ~0u, TRANSPARENT = 1u << 31;
    std::vector<uint32_t> groupOf(surfaces + 1, NONE);
    uint32_t clear = 0, transparent = 0;
    int previous = -2; // a run of one surface is looked up once
    for (const LwoPolygon& polygon : l.polygons) {
        if (polygon.surface == previous)
            continue;
        previous = polygon.surface;
        const LwoSurface* s = l.surfaceOf(polygon);
        uint32_t& group = groupOf[s ? std::size_t(s->index) : surfaces];
        if (group != NONE)
            continue;
        const bool isClear = !s || (s->transparency == 0.0f && s->additiveTransparency == 0.0f);
        group = isClear ? clear++ : TRANSPARENT + transparent++;
    }
    if (clear + transparent <= 1)
        return;
    for (uint32_t& group : groupOf) {
        if (group != NONE && group >= TRANSPARENT)
            group = clear + (group - TRANSPARENT);
    }
    auto groupOfPolygon = [&](const LwoPolygon& polygon) {
        return groupOf[polygon.surface >= 0 ? std::size_t(polygon.surface) : surfaces];
    };
    // Each group's first place, then each polygon's place; the places are
    // followed round their cycles.
    std::vector<uint32_t> next(std::size_t(clear) + transparent + 1, 0);
    for (const LwoPolygon& polygon : l.polygons)
        ++next[groupOfPolygon(polygon) + 1];
    for (std::size_t g = 1; g < next.size(); ++g)
        next[g] += next[g - 1];
    std::vector<uint32_t> place(l.polygons.size());
    for (std::size_t p = 0; p < l.polygons.size(); ++p)
        place[p] = next[groupOfPolygon(l.polygons[p])]++;
    for (std::size_t p = 0; p < place.size(); ++p) {
        while (place[p] != p) {
            const uint32_t to = place[p];
            std::swap(l.polygons[p], l.polygons[to]);
            std::swap(place[p], place[to]);
        }
    }
}

void dropEntriesOutside(LwoLayer& l)
{
    // Entries whose point (or polygon) is not in the layer are dropped.
    const uint32_t points = uint32_t(l.pointCount());
    const uint32_t polygons = uint32_t(l.polygons.size());
    for (std::vector<LwoVMap*>* maps : { &l.vmaps, &l.vmads }) {
        for (LwoVMap* map : *maps) {
            const std::size_t count = map->points.size();
            std::size_t first = firstAtLeast(map->points.data(), count, points);
            if (map->perPolygon)
                first = std::min(first, firstAtLeast(map->polygons.data(), count, polygons));
            if (first == count)
                continue;
            const std::size_t dimension = std::size_t(map->dimension);
            std::size_t kept = first;
            for (std::size_t e = first; e < count; ++e) {
                if (map->points[e] >= points || (map->perPolygon && map->polygons[e] >= polygons))
                    continue;
                map->points[kept] = map->points[e];
                if (map->perPolygon)
                    map->polygons[kept] = map->polygons[e];
                std::copy_n(map->values.begin() + std::ptrdiff_t(e * dimension), dimension,
                    map->values.begin() + std::ptrdiff_t(kept * dimension));
                ++kept;
            }
            map->points.resize(kept);
            if (map->perPolygon)
                map->polygons.resize(kept);
            map->values.resize(kept * dimension);
        }
    }
}

// The lists as the format keeps them: per-polygon maps newest first, and
// the first map of each name found by its name.
void indexMaps(LwoLayer& l)
{
    std::reverse(l.vmads.begin(), l.vmads.end());
    for (LwoVMap* map : l.vmaps)
        l.vmapByName.emplace(map->name, map);
    for (LwoVMap* map : l.vmads)
        l.vmadByName.emplace(map->name, map);
}

// The steps a layer takes besides those every layer takes.
struct LayerSteps {
    bool projections; // texture coordinates of the projections
    bool order;       // polygons grouped by surface
};

bool postProcess(LwoLayer& l, const std::vector<Tag>& tags, const std::vector<LwoSurface*>& surfaceOfTag,
    LayerSteps steps)
{
    indexMaps(l);
    dropEntriesOutside(l);
    if (!normalsAndBounds(l))
        return false;
    applyTags(l, tags, surfaceOfTag);
    if (steps.projections)
        projectionCoordinates(l);
    linkVertexMaps(l);
    linkPerPolygonMaps(l);
    splitVertices(l);
    if (steps.order)
        orderBySurface(l);
    return true;
}

// Every layer of a file is grouped by surface, none projected; of a buffer
// only the first layer, the one converted, is projected and grouped.
LayerSteps stepsOf(const LwoLayer& l, const LwoLayer& first, bool fromFile)
{
    if (fromFile)
        return { false, true };
    return { &l == &first, &l == &first };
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
        const std::vector<LwoSurface*> surfaceOfTag = surfacesOfTags(*reader.object);
        int position = 1;
        for (LwoLayer* l = reader.first; ok && l; l = l->next, ++position) {
            ok = postProcess(*l, reader.tags[std::size_t(position - 1)], surfaceOfTag,
                stepsOf(*l, *reader.first, fromFile));
            // The blocks are the object's: each layer's projections rename
            // them, so the first layer is converted with the last one's names.
            if (ok && !fromFile && l != reader.first && !l->next)
                nameProjectedMaps(*reader.object, l->vmaps.size());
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
    auto found = layer->vmapByName.find(name);
    return found == layer->vmapByName.end() ? nullptr : found->second;
}

const LwoVMap* lwo2FindVMad(const LwoLayer* layer, const std::string& name)
{
    auto found = layer->vmadByName.find(name);
    return found == layer->vmadByName.end() ? nullptr : found->second;
}

const uint32_t LWO_UV_CHANNEL_IDS[LWO_UV_CHANNELS] = { lwoId("COLR"), lwoId("DIFF"), lwoId("LUMI"), lwoId("SPEC") };

void lwo2ChannelMaps(const LwoLayer* layer, const LwoSurface* surface, const LwoVMap* (&maps)[LWO_UV_CHANNELS])
{
    std::fill(maps, maps + LWO_UV_CHANNELS, nullptr);
    if (!surface)
        return;
    for (const LwoImageMap& map : surface->imageMaps) {
        for (int c = 0; c < LWO_UV_CHANNELS; ++c) {
            if (map.channel != LWO_UV_CHANNEL_IDS[c] || map.vmapName.empty())
                continue;
            if (const LwoVMap* vmap = lwo2FindVMap(layer, map.vmapName))
                maps[c] = vmap;
        }
    }
}
