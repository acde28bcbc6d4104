#include "mesh/MshLoader.h"

#include "core/CompressedFileReader.h"
#include "core/CompressedFileWriter.h"
#include "core/Logger.h"
#include "mesh/EdgeMesh.h"
#include "mesh/ShaderByName.h"
#include "render/Shader.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {
constexpr std::size_t HEADER_BYTES = 16;
constexpr std::size_t VERTEX_BYTES = 28;
constexpr std::size_t TEXCOORD_BYTES = 8;
constexpr std::size_t TANGENT_BYTES = 24;
constexpr std::size_t TRIANGLE_BYTES = 16; // three indices and the name length
// Decompressed bytes are held in a window of this many.
constexpr std::size_t WINDOW_BYTES = std::size_t(1) << 16;
// Bytes after the mesh are decompressed to check the stream, up to as many
// as the mesh itself took (and this many at least); the rest is not read.
constexpr std::size_t CHECKED_TAIL_BYTES = std::size_t(1) << 20;

void logFailure(const std::string& source, const char* reason)
{
    if (Logger::instance)
        Logger::instance->printf("Mesh file \"%s\": %s", source.c_str(), reason);
}

// One step of decompressed bytes: the count, 0 once the stream has ended,
// -1 when the data are damaged or cut short (the source has logged why).
using PullStep = std::function<long(uint8_t* out, std::size_t capacity)>;

// The decompressed bytes, read in order through a window of one step and
// pulled from their stream as they are read: only the window is held, so a
// load costs its mesh and not the mesh and its file.
class LayoutStream {
public:
    explicit LayoutStream(PullStep pull_) : pull(std::move(pull_)), window(WINDOW_BYTES) {}

    // False when the stream ends or is damaged before n more bytes.
    bool take(void* out, std::size_t n)
    {
        uint8_t* to = static_cast<uint8_t*>(out);
        while (n > 0) {
            if (begin == end && !refill())
                return false;
            const std::size_t part = std::min(n, end - begin);
            std::memcpy(to, window.data() + begin, part);
            to += part;
            begin += part;
            n -= part;
        }
        return true;
    }

    // The bytes decompressed so far, read or not, and those read.
    std::size_t decompressed() const { return total; }
    std::size_t read() const { return total - (end - begin); }
    bool isDamaged() const { return damaged; }

    // Checks up to `limit` more bytes of the stream for damage; false when
    // it is damaged.
    bool checkTail(std::size_t limit)
    {
        std::size_t seen = end - begin;
        begin = end;
        while (seen <= limit && refill()) {
            seen += end - begin;
            begin = end;
        }
        return !damaged;
    }

private:
    bool refill()
    {
        if (ended || damaged)
            return false;
        const long got = pull(window.data(), window.size());
        if (got < 0)
            damaged = true;
        else if (got == 0)
            ended = true;
        begin = 0;
        end = std::size_t(std::max(got, 0L));
        total += end;
        return end > 0;
    }

    PullStep pull;
    std::vector<uint8_t> window;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t total = 0;
    bool ended = false;
    bool damaged = false;
};

// Little-endian reads over the decompressed bytes.
struct ByteReader {
    LayoutStream& source;

    bool take(void* out, std::size_t n) { return source.take(out, n); }
    bool u16(uint16_t& v)
    {
        uint8_t b[2];
        if (!take(b, 2))
            return false;
        v = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(uint32_t& v)
    {
        uint8_t b[4];
        if (!take(b, 4))
            return false;
        v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        return true;
    }
    bool i32(int32_t& v)
    {
        uint32_t u;
        if (!u32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f32(float& v)
    {
        uint32_t u;
        if (!u32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (!f32(out[i]))
                return false;
        }
        return true;
    }
};

struct ByteWriter {
    std::string out;

    void u16(uint16_t v)
    {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((v >> (8 * i)) & 0xFF));
    }
    void f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void floats(const float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            f32(v[i]);
    }
};

int setsPresent(uint16_t flags, bool (&present)[MESH_TEXCOORD_SETS])
{
    int sets = 0;
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        present[s] = (flags & (MESH_TEXCOORDS0 << s)) != 0;
        sets += present[s];
    }
    return sets;
}

// The bzip2 stream of a buffer holding the whole compressed file.
class BufferStream {
public:
    BufferStream(const char* data_, std::size_t size_, std::string source_)
        : data(data_), size(size_), source(std::move(source_))
    {
        std::memset(&stream, 0, sizeof stream);
        open = BZ2_bzDecompressInit(&stream, 0, 0) == BZ_OK;
        stream.next_in = const_cast<char*>(data);
    }
    ~BufferStream()
    {
        if (open)
            BZ2_bzDecompressEnd(&stream);
    }
    BufferStream(const BufferStream&) = delete;
    BufferStream& operator=(const BufferStream&) = delete;

    long pull(uint8_t* out, std::size_t capacity)
    {
        if (!open)
            return -1;
        if (ended)
            return 0;
        stream.next_out = reinterpret_cast<char*>(out);
        stream.avail_out = unsigned(capacity);
        for (;;) {
            // bzip2 takes its input length as an unsigned int.
            const std::size_t consumed = std::size_t(stream.next_in - data);
            if (stream.avail_in == 0)
                stream.avail_in = unsigned(std::min<std::size_t>(size - consumed, 1u << 30));
            const int result = BZ2_bzDecompress(&stream);
            const long produced = long(capacity - stream.avail_out);
            if (result == BZ_STREAM_END) {
                ended = true;
                return produced;
            }
            if (result != BZ_OK) {
                logFailure(source, "damaged compressed data");
                return -1;
            }
            if (produced > 0)
                return produced;
            if (stream.avail_in == 0 && std::size_t(stream.next_in - data) == size) {
                logFailure(source, "compressed data end early");
                return -1;
            }
        }
    }

private:
    const char* data;
    std::size_t size;
    std::string source;
    bz_stream stream;
    bool open = false;
    bool ended = false;
};

bool buildEdgesOf(Mesh* mesh)
{
    EdgeMesh* edgeMesh = dynamic_cast<EdgeMesh*>(mesh);
    if (!edgeMesh)
        return false;
    edgeMesh->buildEdges();
    return true;
}

bool readVertex(ByteReader& in, Vertex& vertex)
{
    return in.floats(vertex.position, 3) && in.floats(vertex.normal, 3) && in.take(vertex.colour, 4);
}

bool readTexCoord(ByteReader& in, TexCoord& tc)
{
    return in.f32(tc.u) && in.f32(tc.v);
}

bool readTangentSpace(ByteReader& in, TangentSpace& space)
{
    return in.floats(space.tangent, 3) && in.floats(space.binormal, 3);
}

// The capacity an array of `claimed` records grows to when it must hold
// `needed` of them: the smallest claimed / 4^k (rounded up) that does. An
// array grown only when full so has room for at most four times the records
// that arrived, and its last step lands on the claimed count from an array
// a quarter as large.
int grownCapacity(int claimed, int needed)
{
    int capacity = claimed;
    for (int shift = 2; shift < 32; shift += 2) {
        const int smaller = int((int64_t(claimed) + (int64_t(1) << shift) - 1) >> shift);
        if (smaller < needed)
            break;
        capacity = smaller;
    }
    return capacity;
}

// A mesh as a file fills it: its arrays grow as their records arrive, so a
// count the file merely claims sizes nothing. Unless it is kept, the mesh
// it allocated is emptied again and the shaders the load made leave the
// registry: a file that fails leaves both as they were.
class MeshBeingRead {
public:
    MeshBeingRead(Mesh& mesh_, const bool (&present_)[MESH_TEXCOORD_SETS], bool hasTangents_)
        : mesh(mesh_), flagsBefore(mesh_.getFlags()), present(present_), hasTangents(hasTangents_)
    {
    }
    ~MeshBeingRead()
    {
        if (allocated && !kept)
            undo();
        else if (!kept)
            mesh.setFlags(flagsBefore);
    }
    MeshBeingRead(const MeshBeingRead&) = delete;
    MeshBeingRead& operator=(const MeshBeingRead&) = delete;

    // The mesh's own allocation, before any record has arrived: room for
    // the first, and at most four.
    bool allocate(uint16_t flags, int vertexCount, int triangleCount)
    {
        mesh.setFlags(flags);
        allocated = mesh.allocate(grownCapacity(vertexCount, 1), grownCapacity(triangleCount, 1));
        return allocated;
    }
    // Room for one more vertex (in every vertex array) or triangle.
    bool roomForVertex(int vertexCount)
    {
        const int held = mesh.vertices.getCount();
        if (held < mesh.vertices.getCapacity())
            return true;
        const int capacity = grownCapacity(vertexCount, held + 1);
        bool ok = mesh.vertices.reserve(capacity);
        for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
            if (present[s])
                ok = mesh.texCoords[s].reserve(capacity) && ok;
        }
        if (hasTangents)
            ok = mesh.tangents.reserve(capacity) && ok;
        return ok;
    }
    bool roomForTriangle(int triangleCount)
    {
        const int held = mesh.triangles.getCount();
        return held < mesh.triangles.getCapacity() || mesh.triangles.reserve(grownCapacity(triangleCount, held + 1));
    }

    // The shader of this name, found or made. Triangles in a row mostly name
    // one shader: it is looked up once.
    const Ref& shaderNamed(const char* name, uint32_t length)
    {
        if (!lastShader || lastName.size() != length || std::memcmp(lastName.data(), name, length) != 0) {
            lastName.assign(name, length);
            bool made = false;
            replaceShaderHandle(lastShader, findOrAddShader(lastName, &made));
            if (made)
                madeShaders.push_back(lastShader);
        }
        return lastShader;
    }

    void keep() { kept = true; }

private:
    void undo()
    {
        // Handles dropped without the registry, which keeps its own, until
        // only the shaders this load made are held; those it then deletes.
        for (int t = 0; t < mesh.triangles.getCount(); ++t)
            mesh.triangles[t].shader.reset();
        lastShader.reset();
        mesh.vertices.clear();
        for (DynArray<TexCoord>& set : mesh.texCoords)
            set.clear();
        mesh.tangents.clear();
        mesh.triangles.clear();
        for (Ref& shader : madeShaders)
            releaseShaderHandle(shader);
        mesh.setFlags(flagsBefore);
    }

    Mesh& mesh;
    const uint16_t flagsBefore;
    const bool (&present)[MESH_TEXCOORD_SETS];
    const bool hasTangents;
    bool allocated = false;
    bool kept = false;
    std::string lastName;
    Ref lastShader;
    std::vector<Ref> madeShaders;
};

// Reads the decompressed layout from the start of its stream into the mesh
// and checks the stream after it for damage. False (with a log line) when
// the stream does not hold a mesh of the layout.
bool readLayout(LayoutStream& bytes, Mesh& mesh, const std::string& source)
{
    auto fail = [&](const char* reason) {
        if (!bytes.isDamaged()) // the stream has said why
            logFailure(source, reason);
        return false;
    };
    ByteReader in{ bytes };
    char magic[4];
    uint16_t version = 0, flags = 0;
    int32_t vertexCount = 0, triangleCount = 0;
    if (!in.take(magic, 4) || !in.u16(version) || !in.u16(flags) || !in.i32(vertexCount) || !in.i32(triangleCount))
        return fail("too short for its header");
    if (std::memcmp(magic, "MESH", 4) != 0 || version != MshLoader::VERSION)
        return fail("not a MESH file of version 0x0101");
    if (vertexCount <= 0 || triangleCount <= 0)
        return fail("no vertices or no triangles");
    if (vertexCount > MshLoader::MAX_VERTICES || triangleCount > MshLoader::MAX_TRIANGLES) {
        if (Logger::instance)
            Logger::instance->printf("Mesh file \"%s\": %d vertices and %d triangles are more than the largest mesh "
                                     "a file may hold (%d vertices, %d triangles)",
                source.c_str(), vertexCount, triangleCount, MshLoader::MAX_VERTICES, MshLoader::MAX_TRIANGLES);
        return false;
    }

    bool present[MESH_TEXCOORD_SETS];
    const int sets = setsPresent(flags, present);
    const bool hasTangents = (flags & MESH_TANGENTS) != 0;
    const std::size_t perVertex = VERTEX_BYTES + TEXCOORD_BYTES * std::size_t(sets) + (hasTangents ? TANGENT_BYTES : 0);
    const std::size_t leastBytes = HEADER_BYTES + std::size_t(vertexCount) * perVertex
        + std::size_t(triangleCount) * TRIANGLE_BYTES;
    auto endedEarly = [&] {
        return fail(bytes.decompressed() < leastBytes ? "counts beyond the data present"
                                                      : "data end inside the triangles");
    };
    const char* refused = "the mesh refused the allocation";

    MeshBeingRead filling(mesh, present, hasTangents);
    if (!filling.allocate(flags, vertexCount, triangleCount))
        return fail(refused);
    const TexCoord none;
    for (int32_t v = 0; v < vertexCount; ++v) {
        Vertex vertex;
        if (!readVertex(in, vertex))
            return endedEarly();
        if (!filling.roomForVertex(vertexCount))
            return fail(refused);
        if (present[3])
            mesh.addVertex(vertex, none, none, none, none);
        else if (present[2])
            mesh.addVertex(vertex, none, none, none);
        else if (present[1])
            mesh.addVertex(vertex, none, none);
        else if (present[0])
            mesh.addVertex(vertex, none);
        else
            mesh.addVertex(vertex);
    }
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        for (int32_t v = 0; present[s] && v < vertexCount; ++v) {
            if (!readTexCoord(in, mesh.texCoords[s][v]))
                return endedEarly();
        }
    }
    for (int32_t v = 0; hasTangents && v < vertexCount; ++v) {
        if (!readTangentSpace(in, mesh.tangents[v]))
            return endedEarly();
    }

    char name[MshLoader::MAX_SHADER_NAME];
    for (int32_t t = 0; t < triangleCount; ++t) {
        Triangle triangle;
        uint32_t length = 0;
        int32_t* index = triangle.vertexIndex;
        if (!in.i32(index[0]) || !in.i32(index[1]) || !in.i32(index[2]) || !in.u32(length))
            return endedEarly();
        for (int corner = 0; corner < 3; ++corner) {
            if (index[corner] < 0 || index[corner] >= vertexCount)
                return fail("a triangle's vertex index is outside the vertices");
        }
        if (length > uint32_t(MshLoader::MAX_SHADER_NAME)) {
            if (Logger::instance)
                Logger::instance->printf("Mesh file \"%s\": triangle %d names a shader of %u bytes: "
                                         "\"Shader names are at most 255 bytes long.\"",
                    source.c_str(), t, length);
            return false;
        }
        if (!in.take(name, length))
            return endedEarly();
        if (length > 0)
            triangle.setShader(filling.shaderNamed(name, length));
        if (!filling.roomForTriangle(triangleCount))
            return fail(refused);
        mesh.addTriangle(triangle);
    }
    if (!bytes.checkTail(std::max(bytes.read(), CHECKED_TAIL_BYTES)))
        return false;
    mesh.computeBounds();
    mesh.computeFacePlanes();
    filling.keep();
    return true;
}
}

std::string MshLoader::writeLayout(const Mesh& mesh)
{
    ByteWriter out;
    out.out.append("MESH", 4);
    out.u16(VERSION);
    out.u16(mesh.getFlags());
    const int vertexCount = mesh.vertexCount();
    out.u32(uint32_t(vertexCount));
    out.u32(uint32_t(mesh.triangleCount()));
    for (int v = 0; v < vertexCount; ++v) {
        const Vertex& vertex = mesh.vertices[v];
        out.floats(vertex.position, 3);
        out.floats(vertex.normal, 3);
        out.out.append(reinterpret_cast<const char*>(vertex.colour), 4);
    }
    bool present[MESH_TEXCOORD_SETS];
    setsPresent(mesh.getFlags(), present);
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        if (!present[s])
            continue;
        const bool stored = mesh.texCoords[s].getCapacity() >= vertexCount;
        for (int v = 0; v < vertexCount; ++v) {
            TexCoord tc = stored ? mesh.texCoords[s][v] : TexCoord();
            out.f32(tc.u);
            out.f32(tc.v);
        }
    }
    if (mesh.hasFlag(MESH_TANGENTS)) {
        const bool stored = mesh.tangents.getCapacity() >= vertexCount;
        for (int v = 0; v < vertexCount; ++v) {
            TangentSpace space = stored ? mesh.tangents[v] : TangentSpace();
            out.floats(space.tangent, 3);
            out.floats(space.binormal, 3);
        }
    }
    for (int t = 0; t < mesh.triangleCount(); ++t) {
        const Triangle& triangle = mesh.triangles[t];
        for (int corner = 0; corner < 3; ++corner)
            out.u32(uint32_t(triangle.vertexIndex[corner]));
        const Shader* shader = triangle.getShader();
        const std::string name = shader ? shader->getName() : std::string();
        out.u32(uint32_t(name.size()));
        out.out += name;
    }
    return out.out;
}

bool MshLoader::loadFromMemory(const char* data, std::size_t size, Mesh* mesh)
{
    if (!data || !mesh)
        return false;
    const std::string source = "buffered";
    BufferStream stream(data, size, source);
    LayoutStream bytes([&stream](uint8_t* out, std::size_t capacity) { return stream.pull(out, capacity); });
    return readLayout(bytes, *mesh, source);
}

bool MshLoader::loadFromFile(const std::string& path, Mesh* mesh)
{
    if (!mesh)
        return false;
    CompressedFileReader reader;
    if (!reader.open(path, true))
        return false;
    LayoutStream bytes([&](uint8_t* out, std::size_t capacity) -> long {
        int n = reader.read(out, int(capacity));
        if (n < 0)
            logFailure(path, "damaged or truncated compressed data");
        return n;
    });
    return readLayout(bytes, *mesh, path);
}

bool MshLoader::loadEdgeMeshFromMemory(const char* data, std::size_t size, Mesh* mesh)
{
    return loadFromMemory(data, size, mesh) && buildEdgesOf(mesh);
}

bool MshLoader::loadEdgeMeshFromFile(const std::string& path, Mesh* mesh)
{
    return loadFromFile(path, mesh) && buildEdgesOf(mesh);
}

bool MshSaver::save(const std::string& fileName, const Mesh& mesh)
{
    CompressedFileWriter writer;
    if (!writer.open(fileName, true))
        return false;
    const std::string bytes = MshLoader::writeLayout(mesh);
    bool ok = true;
    for (std::size_t at = 0; at < bytes.size() && ok;) {
        int n = int(std::min<std::size_t>(bytes.size() - at, 1 << 20));
        ok = writer.write(bytes.data() + at, n) == n;
        at += std::size_t(n);
    }
    return writer.close() && ok;
}
