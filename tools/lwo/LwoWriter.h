/*
 * Builds a LightWave object file in memory, one chunk per call, in call order. Each chunk method
 * encodes its body with a Bytes buffer of big-endian fields, then chunk() adds a four-byte id and
 * 32-bit length, pads an odd body to even length, appends it to one running string and records
 * where it ends. bytes() puts the FORM header in front, and chunkEnds() reports those end
 * positions within the finished file. Surfaces nest sub-chunks with 16-bit lengths through
 * Bytes::sub. Nothing is reordered or cross-checked, so callers choose a valid chunk order.
 */
#pragma once

// Writes LightWave objects (an IFF "FORM" of type "LWO2"): layers, points,
// bounding boxes, vertex maps, per-polygon maps, face polygons, polygon tags,
// tag strings, surfaces with image-map blocks, clips and raw chunks.
// Header-only, shared by the show generator and the tests.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace lwo {

using Point = std::array<float, 3>;

// Big-endian field writers of the format.
class Bytes {
public:
    Bytes& id(const char* four)
    {
        // Copies exactly four bytes from the pointer, so callers pass four-character codes,
        // including trailing spaces such as "RGB ".
        out.append(four, 4);
        return *this;
    }
    Bytes& u1(uint8_t v)
    {
        out.push_back(char(v));
        return *this;
    }
    Bytes& u2(uint16_t v)
    {
        out.push_back(char(v >> 8));
        out.push_back(char(v & 0xFF));
        return *this;
    }
    Bytes& u4(uint32_t v)
    {
        // Most significant byte first: 0x12345678 becomes 12 34 56 78.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(char((v >> shift) & 0xFF));
        return *this;
    }
    Bytes& f4(float v)
    {
        uint32_t u;
        // Copies the float's bit pattern unchanged, so 1.0f is written as 3F 80 00 00.
        std::memcpy(&u, &v, 4);
        return u4(u);
    }
    Bytes& vec(const Point& p) { return f4(p[0]).f4(p[1]).f4(p[2]); }
    // A variable-length index: two bytes below 0xFF00, else 0xFF and three.
    Bytes& vx(uint32_t v) { return v < 0xFF00 ? u2(uint16_t(v)) : u4(v | 0xFF000000u); }
    // NUL-terminated, padded to an even length.
    Bytes& s0(const std::string& s)
    {
        out += s;
        out.push_back('\0');
        // The string plus its NUL is padded to even length: "uv" takes 4 bytes and "abc" takes 4
        // with no pad.
        if ((s.size() + 1) % 2)
            out.push_back('\0');
        return *this;
    }
    // A sub-chunk: id, 16-bit length, body, pad byte.
    Bytes& sub(const char* four, const Bytes& body)
    {
        // The length counts only the body, not the pad byte added after it.
        id(four).u2(uint16_t(body.out.size()));
        out += body.out;
        if (body.out.size() % 2)
            out.push_back('\0');
        return *this;
    }
    Bytes& raw(const std::string& bytes)
    {
        out += bytes;
        return *this;
    }

    std::string out;
};

struct ImageMap {
    std::string channel = "COLR";
    std::string vmapName;   // empty: no VMAP sub-chunk
    // 1 planar, 2 cubic, 3 cylindrical, 4 spherical; any other: the vertex map.
    uint16_t projection = 5;
    uint16_t axis = 0;
    Point centre = { 0, 0, 0 };
    Point size = { 1, 1, 1 };
    std::string ordinal = "\x80";
};

struct Surface {
    std::string name;
    Point colour = { 0.8f, 0.8f, 0.8f };
    float diffuse = 1.0f;
    float transparency = 0.0f;
    std::vector<ImageMap> blocks;
};

struct VMapEntry {
    uint32_t point;
    std::vector<float> values;
};

struct VMadEntry {
    uint32_t point;
    uint32_t polygon;
    std::vector<float> values;
};

class LwoWriter {
public:
    // The 32-bit length excludes the pad byte, but the recorded end falls after it, so each end is
    // also where the next chunk starts.
    void chunk(const char* four, const Bytes& body)
    {
        Bytes header;
        header.id(four).u4(uint32_t(body.out.size()));
        chunks += header.out + body.out;
        if (body.out.size() % 2)
            chunks.push_back('\0');
        ends.push_back(chunks.size());
    }
    void tags(const std::vector<std::string>& names)
    {
        Bytes b;
        for (const std::string& name : names)
            b.s0(name);
        chunk("TAGS", b);
    }
    void layer(uint16_t number, const std::string& name = std::string(), const Point& pivot = { 0, 0, 0 })
    {
        Bytes b;
        // Layer number, a zero flags field, the pivot, then the name.
        b.u2(number).u2(0).vec(pivot).s0(name);
        chunk("LAYR", b);
    }
    void points(const std::vector<Point>& list)
    {
        Bytes b;
        for (const Point& p : list)
            b.vec(p);
        chunk("PNTS", b);
    }
    void bbox(const Point& low, const Point& high)
    {
        Bytes b;
        b.vec(low).vec(high);
        chunk("BBOX", b);
    }
    void vmap(const char* type, uint16_t dimension, const std::string& name, const std::vector<VMapEntry>& entries)
    {
        Bytes b;
        // After the header, each entry is a vx point index followed by its floats; the count of
        // values is not checked against dimension.
        b.id(type).u2(dimension).s0(name);
        for (const VMapEntry& e : entries) {
            b.vx(e.point);
            for (float v : e.values)
                b.f4(v);
        }
        chunk("VMAP", b);
    }
    void vmad(const char* type, uint16_t dimension, const std::string& name, const std::vector<VMadEntry>& entries)
    {
        Bytes b;
        b.id(type).u2(dimension).s0(name);
        for (const VMadEntry& e : entries) {
            // Each entry names both a point and a polygon, each as a vx index.
            b.vx(e.point).vx(e.polygon);
            for (float v : e.values)
                b.f4(v);
        }
        chunk("VMAD", b);
    }
    void polygons(const std::vector<std::vector<uint32_t>>& faces, const char* type = "FACE")
    {
        Bytes b;
        b.id(type);
        for (const auto& face : faces) {
            // Each face starts with its corner count as u2, followed by one vx point index per
            // corner.
            b.u2(uint16_t(face.size()));
            for (uint32_t corner : face)
                b.vx(corner);
        }
        chunk("POLS", b);
    }
    void polyTags(const std::vector<std::pair<uint32_t, uint16_t>>& pairs, const char* type = "SURF")
    {
        Bytes b;
        b.id(type);
        for (const auto& pair : pairs)
            b.vx(pair.first).u2(pair.second);
        chunk("PTAG", b);
    }
    void surface(const Surface& s)
    {
        Bytes b;
        b.s0(s.name).s0("");
        // Each of these values is followed by a vx index of zero.
        b.sub("COLR", Bytes().vec(s.colour).vx(0));
        b.sub("DIFF", Bytes().f4(s.diffuse).vx(0));
        if (s.transparency != 0.0f)
            b.sub("TRAN", Bytes().f4(s.transparency).vx(0));
        // Each image map becomes a BLOK holding an IMAP header (ordinal, channel, enable flag),
        // then TMAP, PROJ, AXIS, IMAG and an optional VMAP, nested through sub().
        for (const ImageMap& map : s.blocks) {
            Bytes header;
            header.s0(map.ordinal);
            header.sub("CHAN", Bytes().id(map.channel.c_str()));
            header.sub("ENAB", Bytes().u2(1));
            Bytes block;
            block.sub("IMAP", header);
            Bytes tmap;
            tmap.sub("CNTR", Bytes().vec(map.centre).vx(0));
            tmap.sub("SIZE", Bytes().vec(map.size).vx(0));
            tmap.sub("ROTA", Bytes().vec({ 0, 0, 0 }).vx(0));
            tmap.sub("CSYS", Bytes().u2(0));
            block.sub("TMAP", tmap);
            block.sub("PROJ", Bytes().u2(map.projection));
            block.sub("AXIS", Bytes().u2(map.axis));
            // The image index is always 1 for every block, whatever the map.
            block.sub("IMAG", Bytes().vx(1));
            if (!map.vmapName.empty())
                block.sub("VMAP", Bytes().s0(map.vmapName));
            b.sub("BLOK", block);
        }
        chunk("SURF", b);
    }
    void clip(uint32_t index, const std::string& still)
    {
        Bytes b;
        b.u4(index).sub("STIL", Bytes().s0(still));
        chunk("CLIP", b);
    }

    // The whole file.
    std::string bytes() const
    {
        Bytes header;
        // The FORM length counts the 4-byte "LWO2" id plus all chunks: one 20-byte chunk gives 24.
        header.id("FORM").u4(uint32_t(4 + chunks.size())).id("LWO2");
        return header.out + chunks;
    }
    // Where each chunk ends in bytes(): the boundaries a truncation can hit.
    std::vector<std::size_t> chunkEnds() const
    {
        std::vector<std::size_t> result;
        for (std::size_t end : ends)
            result.push_back(12 + end);
        return result;
    }

private:
    // Framed chunks concatenated without the FORM header, which bytes() adds.
    std::string chunks;
    // End offset of each chunk within chunks, pad included, in call order.
    std::vector<std::size_t> ends;
};

} // namespace lwo
