#include "mesh/MshLoader.h"

#include "core/CompressedFileReader.h"
#include "core/CompressedFileWriter.h"
#include "core/Logger.h"
#include "mesh/EdgeMesh.h"
#include "mesh/ShaderByName.h"
#include "render/Shader.h"

#include <bzlib.h>

#include <cstring>
#include <vector>

namespace {
constexpr std::size_t HEADER_BYTES = 16;
constexpr std::size_t VERTEX_BYTES = 28;
constexpr std::size_t TEXCOORD_BYTES = 8;
constexpr std::size_t TANGENT_BYTES = 24;
constexpr std::size_t TRIANGLE_BYTES = 16; // three indices and the name length

void logFailure(const std::string& source, const char* reason)
{
    if (Logger::instance)
        Logger::instance->printf("Mesh file \"%s\": %s", source.c_str(), reason);
}

// Little-endian reads over the decompressed bytes, bounded by their size.
struct ByteReader {
    const uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;

    std::size_t left() const { return size - at; }
    bool take(void* out, std::size_t n)
    {
        if (n > left())
            return false;
        std::memcpy(out, bytes + at, n);
        at += n;
        return true;
    }
    bool skip(std::size_t n)
    {
        if (n > left())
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

// Appends to a buffer that doubles up to the cap; false beyond it.
bool appendCapped(std::vector<uint8_t>& buffer, std::size_t& used, const uint8_t* data, std::size_t n)
{
    if (n > MshLoader::MAX_BYTES - used)
        return false;
    if (used + n > buffer.size()) {
        std::size_t grown = buffer.size() ? buffer.size() : 4096;
        while (grown < used + n)
            grown *= 2;
        if (grown > MshLoader::MAX_BYTES)
            grown = MshLoader::MAX_BYTES;
        buffer.resize(grown);
    }
    std::memcpy(buffer.data() + used, data, n);
    used += n;
    return true;
}

bool decompress(const char* data, std::size_t size, std::vector<uint8_t>& out, std::size_t& used,
    const std::string& source)
{
    bz_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
        return false;
    out.resize(std::min(MshLoader::MAX_BYTES, std::max<std::size_t>(4096, size * 4)));
    used = 0;
    stream.next_in = const_cast<char*>(data);
    uint8_t step[4096];
    bool ok = true;
    for (;;) {
        // bzip2 takes its input length as an unsigned int.
        if (stream.avail_in == 0) {
            std::size_t consumed = std::size_t(stream.next_in - data);
            std::size_t rest = size - consumed;
            stream.avail_in = unsigned(std::min<std::size_t>(rest, 1u << 30));
        }
        stream.next_out = reinterpret_cast<char*>(step);
        stream.avail_out = sizeof step;
        int result = BZ2_bzDecompress(&stream);
        std::size_t produced = sizeof step - stream.avail_out;
        if (!appendCapped(out, used, step, produced)) {
            logFailure(source, "holds more than the largest mesh a file may hold");
            ok = false;
            break;
        }
        if (result == BZ_STREAM_END)
            break;
        if (result != BZ_OK) {
            logFailure(source, "damaged compressed data");
            ok = false;
            break;
        }
        if (produced == 0 && stream.avail_in == 0 && std::size_t(stream.next_in - data) == size) {
            logFailure(source, "compressed data end early");
            ok = false;
            break;
        }
    }
    BZ2_bzDecompressEnd(&stream);
    return ok;
}

bool readCompressedFile(const std::string& path, std::vector<uint8_t>& out, std::size_t& used)
{
    CompressedFileReader reader;
    if (!reader.open(path, true))
        return false;
    used = 0;
    uint8_t chunk[16384];
    for (;;) {
        int n = reader.read(chunk, int(sizeof chunk));
        if (n < 0) {
            logFailure(path, "damaged or truncated compressed data");
            return false;
        }
        if (n == 0)
            return true;
        if (!appendCapped(out, used, chunk, std::size_t(n))) {
            logFailure(path, "holds more than the largest mesh a file may hold");
            return false;
        }
    }
}

bool buildEdgesOf(Mesh* mesh)
{
    EdgeMesh* edgeMesh = dynamic_cast<EdgeMesh*>(mesh);
    if (!edgeMesh)
        return false;
    edgeMesh->buildEdges();
    return true;
}
}

bool MshLoader::readLayout(const uint8_t* bytes, std::size_t size, Mesh* mesh, const std::string& source)
{
    if (!mesh)
        return false;
    ByteReader in{ bytes, size };
    char magic[4];
    uint16_t version = 0, flags = 0;
    int32_t vertexCount = 0, triangleCount = 0;
    if (!in.take(magic, 4) || !in.u16(version) || !in.u16(flags) || !in.i32(vertexCount) || !in.i32(triangleCount)) {
        logFailure(source, "too short for its header");
        return false;
    }
    if (std::memcmp(magic, "MESH", 4) != 0 || version != VERSION) {
        logFailure(source, "not a MESH file of version 0x0101");
        return false;
    }
    if (vertexCount <= 0 || triangleCount <= 0) {
        logFailure(source, "no vertices or no triangles");
        return false;
    }

    // What the header claims must be there before anything is allocated.
    bool present[MESH_TEXCOORD_SETS];
    const int sets = setsPresent(flags, present);
    const bool hasTangents = (flags & MESH_TANGENTS) != 0;
    const std::size_t perVertex = VERTEX_BYTES + TEXCOORD_BYTES * std::size_t(sets) + (hasTangents ? TANGENT_BYTES : 0);
    if (std::size_t(vertexCount) > in.left() / perVertex
        || std::size_t(triangleCount) > (in.left() - std::size_t(vertexCount) * perVertex) / TRIANGLE_BYTES) {
        logFailure(source, "counts beyond the data present");
        return false;
    }
    ByteReader check = in;
    check.skip(std::size_t(vertexCount) * perVertex);
    for (int32_t t = 0; t < triangleCount; ++t) {
        int32_t index[3];
        uint32_t length = 0;
        if (!check.i32(index[0]) || !check.i32(index[1]) || !check.i32(index[2]) || !check.u32(length)) {
            logFailure(source, "data end inside the triangles");
            return false;
        }
        for (int32_t i : index) {
            if (i < 0 || i >= vertexCount) {
                logFailure(source, "a triangle's vertex index is outside the vertices");
                return false;
            }
        }
        if (length > uint32_t(MAX_SHADER_NAME)) {
            logFailure(source, "a shader name longer than 255 bytes");
            return false;
        }
        if (!check.skip(length)) {
            logFailure(source, "data end inside the triangles");
            return false;
        }
    }

    mesh->setFlags(flags);
    if (!mesh->allocate(vertexCount, triangleCount)) {
        logFailure(source, "the mesh refused the allocation");
        return false;
    }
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
    char name[MAX_SHADER_NAME + 1];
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
    std::vector<uint8_t> bytes;
    std::size_t used = 0;
    if (!decompress(data, size, bytes, used, "buffered"))
        return false;
    return readLayout(bytes.data(), used, mesh, "buffered");
}

bool MshLoader::loadFromFile(const std::string& path, Mesh* mesh)
{
    if (!mesh)
        return false;
    std::vector<uint8_t> bytes;
    std::size_t used = 0;
    if (!readCompressedFile(path, bytes, used))
        return false;
    return readLayout(bytes.data(), used, mesh, path);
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
