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
constexpr std::size_t STEP_BYTES = 4096;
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

// The decompressed bytes, pulled from their stream as far as the reader
// asks for them: what a header claims costs nothing until the bytes are
// there, and a stream longer than its mesh is not decompressed to its end.
class LayoutBytes {
public:
    // The buffer starts at `startBytes`, grown as the bytes come.
    LayoutBytes(PullStep pull_, std::size_t startBytes) : pull(std::move(pull_)) { bytes.reserve(startBytes); }

    // True when the first n bytes are there.
    bool reach(std::size_t n) { return n <= bytes.size() || pullUntil(n); }

    // Checks the stream after the first `used` bytes for damage, up to the
    // limit; false when it is damaged.
    bool checkTail(std::size_t used, std::size_t limit)
    {
        std::size_t seen = bytes.size() - used;
        uint8_t step[STEP_BYTES];
        while (!ended && !damaged && seen <= limit) {
            long got = pull(step, sizeof step);
            if (got < 0)
                damaged = true;
            else if (got == 0)
                ended = true;
            seen += std::size_t(std::max(got, 0L));
        }
        return !damaged;
    }

    bool isDamaged() const { return damaged; }
    const uint8_t* data() const { return bytes.data(); }

private:
    bool pullUntil(std::size_t n)
    {
        uint8_t step[STEP_BYTES];
        while (bytes.size() < n && !ended && !damaged) {
            long got = pull(step, sizeof step);
            if (got < 0)
                damaged = true;
            else if (got == 0)
                ended = true;
            else
                bytes.insert(bytes.end(), step, step + got);
        }
        return bytes.size() >= n;
    }

    PullStep pull;
    std::vector<uint8_t> bytes;
    bool ended = false;
    bool damaged = false;
};

// Little-endian reads over the decompressed bytes, pulled as they are read.
struct ByteReader {
    LayoutBytes& source;
    std::size_t at = 0;

    bool take(void* out, std::size_t n)
    {
        if (!source.reach(at + n))
            return false;
        std::memcpy(out, source.data() + at, n);
        at += n;
        return true;
    }
    bool skip(std::size_t n)
    {
        if (!source.reach(at + n))
            return false;
        at += n;
        return true;
    }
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

// Reads the decompressed layout into the mesh. Everything is checked, and
// the bytes pulled, before the mesh allocates anything; false (with a log
// line) when the stream does not hold a mesh of the layout.
bool readLayout(LayoutBytes& bytes, Mesh* mesh, const std::string& source)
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

    // What the header claims must be there before anything is allocated.
    bool present[MESH_TEXCOORD_SETS];
    const int sets = setsPresent(flags, present);
    const bool hasTangents = (flags & MESH_TANGENTS) != 0;
    const std::size_t perVertex = VERTEX_BYTES + TEXCOORD_BYTES * std::size_t(sets) + (hasTangents ? TANGENT_BYTES : 0);
    const std::size_t vertexBytes = std::size_t(vertexCount) * perVertex;
    if (!bytes.reach(HEADER_BYTES + vertexBytes + std::size_t(triangleCount) * TRIANGLE_BYTES))
        return fail("counts beyond the data present");
    ByteReader check = in;
    check.skip(vertexBytes);
    for (int32_t t = 0; t < triangleCount; ++t) {
        int32_t index[3];
        uint32_t length = 0;
        if (!check.i32(index[0]) || !check.i32(index[1]) || !check.i32(index[2]) || !check.u32(length))
            return fail("data end inside the triangles");
        for (int32_t i : index) {
            if (i < 0 || i >= vertexCount)
                return fail("a triangle's vertex index is outside the vertices");
        }
        if (length > uint32_t(MshLoader::MAX_SHADER_NAME))
            return fail("a shader name longer than 255 bytes");
        if (!check.skip(length))
            return fail("data end inside the triangles");
    }
    if (!bytes.checkTail(check.at, std::max(check.at, CHECKED_TAIL_BYTES)))
        return false;

    mesh->setFlags(flags);
    if (!mesh->allocate(vertexCount, triangleCount))
        return fail("the mesh refused the allocation");
    const TexCoord none;
    for (int32_t v = 0; v < vertexCount; ++v) {
        Vertex vertex;
        in.floats(vertex.position, 3);
        in.floats(vertex.normal, 3);
        in.take(vertex.colour, 4);
        if (present[3])
            mesh->addVertex(vertex, none, none, none, none);
        else if (present[2])
            mesh->addVertex(vertex, none, none, none);
        else if (present[1])
            mesh->addVertex(vertex, none, none);
        else if (present[0])
            mesh->addVertex(vertex, none);
        else
            mesh->addVertex(vertex);
    }
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        if (!present[s])
            continue;
        for (int32_t v = 0; v < vertexCount; ++v) {
            TexCoord& tc = mesh->texCoords[s][v];
            in.f32(tc.u);
            in.f32(tc.v);
        }
    }
    if (hasTangents) {
        for (int32_t v = 0; v < vertexCount; ++v) {
            TangentSpace& space = mesh->tangents[v];
            in.floats(space.tangent, 3);
            in.floats(space.binormal, 3);
        }
    }
    char name[MshLoader::MAX_SHADER_NAME + 1];
    for (int32_t t = 0; t < triangleCount; ++t) {
        Triangle triangle;
        uint32_t length = 0;
        in.i32(triangle.vertexIndex[0]);
        in.i32(triangle.vertexIndex[1]);
        in.i32(triangle.vertexIndex[2]);
        in.u32(length);
        if (length > 0) {
            in.take(name, length);
            triangle.setShader(findOrAddShader(std::string(name, length)));
        }
        mesh->addTriangle(triangle);
    }
    mesh->computeBounds();
    mesh->computeFacePlanes();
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
    // The buffer starts at four times the compressed size.
    LayoutBytes bytes([&stream](uint8_t* out, std::size_t capacity) { return stream.pull(out, capacity); }, 4 * size);
    return readLayout(bytes, mesh, source);
}

bool MshLoader::loadFromFile(const std::string& path, Mesh* mesh)
{
    if (!mesh)
        return false;
    CompressedFileReader reader;
    if (!reader.open(path, true))
        return false;
    LayoutBytes bytes([&](uint8_t* out, std::size_t capacity) -> long {
        int n = reader.read(out, int(capacity));
        if (n < 0)
            logFailure(path, "damaged or truncated compressed data");
        return n;
    }, STEP_BYTES);
    return readLayout(bytes, mesh, path);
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
