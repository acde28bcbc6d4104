// Mesh's drawing operations: client arrays, or vertex buffer objects for
// static meshes; the per-shader batches with or without their shaders.
#include "mesh/Mesh.h"

#include "app/Extensions.h"
#include "core/Logger.h"
#include "mesh/MeshBatch.h"
#include "render/Shader.h"

#include <cstring>
#include <vector>

namespace {
// Indices into attributeOffsets, in the order streams are packed into a record.
enum Stream { POSITION, NORMAL, COLOUR, SET0, SET1, SET2, SET3, TANGENT, BINORMAL };

// Selects a client texture unit only when the multitexture entry point is loaded.
void clientUnit(unsigned unit)
{
    if (glClientActiveTextureARB)
        glClientActiveTextureARB(unit);
}

// While a buffer is bound, GL reads array pointers as byte offsets into it, so offsets are passed
// cast to pointers.
const void* offsetPointer(uint32_t offset)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

void logLine(const char* format, const std::string& name)
{
    if (Logger::instance)
        Logger::instance->printf(format, name.c_str());
}
}

// Buffers are used only for meshes flagged static on drivers with the extension. Any other mesh
// points arrays into its own memory.
bool Mesh::usesBuffers() const
{
    return hasFlag(MESH_STATIC) && GL_ARB_vertex_buffer_object_Flag;
}

// Must come before any draw call and be matched by disableArrays with the same flags, since both
// pick their path through usesBuffers.
void Mesh::enableArrays()
{
    if (usesBuffers())
        enableBufferArrays();
    else
        enableClientArrays();
}

// The vertex streams share the stride sizeof(Vertex) and point into the first vertex's fields; an
// empty mesh passes null. Tangents and binormals go out as three-component texture coordinates on
// units 1 and 2.
void Mesh::enableClientArrays()
{
    const GLsizei stride = sizeof(Vertex);
    const Vertex* first = vertices.data();
    glVertexPointer(3, GL_FLOAT, stride, first ? first->position : nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (hasFlag(MESH_NORMALS)) {
        glNormalPointer(GL_FLOAT, stride, first ? first->normal : nullptr);
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    if (hasFlag(MESH_COLOURS)) {
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, first ? first->colour : nullptr);
        glEnableClientState(GL_COLOR_ARRAY);
    }
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        if (!hasFlag(uint16_t(MESH_TEXCOORDS0 << s)))
            continue;
        clientUnit(textureUnits[s]);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TexCoord), texCoords[s].data());
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (hasFlag(MESH_TANGENTS)) {
        const TangentSpace* space = tangents.data();
        clientUnit(GL_TEXTURE1_ARB);
        glTexCoordPointer(3, GL_FLOAT, sizeof(TangentSpace), space ? space->tangent : nullptr);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        clientUnit(GL_TEXTURE2_ARB);
        glTexCoordPointer(3, GL_FLOAT, sizeof(TangentSpace), space ? space->binormal : nullptr);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // An empty range cannot be locked.
    if (GL_EXT_compiled_vertex_array_Flag && vertices.getCount() > 0)
        glLockArraysEXT(0, vertices.getCount());
}

// Packs the present streams of each vertex into one record. With normals and set 0, offsets are
// position 0, normal 12 and set 0 24, giving a stride of 32. Absent streams keep offset 0. Sizes
// are the byte lengths the pointer calls read: three floats, four bytes, or two floats.
void Mesh::fillVertexBuffer()
{
    // One interleaved record per vertex, each stream only when present.
    const int sizes[9] = { 12, 12, 4, 8, 8, 8, 8, 12, 12 };
    bool present[9] = { true, hasFlag(MESH_NORMALS), hasFlag(MESH_COLOURS), false, false, false, false,
        hasFlag(MESH_TANGENTS), hasFlag(MESH_TANGENTS) };
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s)
        present[SET0 + s] = hasFlag(uint16_t(MESH_TEXCOORDS0 << s));
    uint32_t offset = 0;
    for (int stream = 0; stream < 9; ++stream) {
        attributeOffsets[stream] = present[stream] ? offset : 0;
        if (present[stream])
            offset += uint32_t(sizes[stream]);
    }
    vertexStride = int(offset);

    const int count = vertices.getCount();
    std::vector<uint8_t> records(size_t(count) * size_t(vertexStride));
    for (int i = 0; i < count; ++i) {
        uint8_t* record = records.data() + size_t(i) * size_t(vertexStride);
        const Vertex& vertex = vertices[i];
        auto put = [&](int stream, const void* source) {
            if (present[stream])
                std::memcpy(record + attributeOffsets[stream], source, size_t(sizes[stream]));
        };
        put(POSITION, vertex.position);
        put(NORMAL, vertex.normal);
        put(COLOUR, vertex.colour);
        for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
            if (present[SET0 + s])
                put(SET0 + s, &texCoords[s][i]);
        }
        if (present[TANGENT]) {
            put(TANGENT, tangents[i].tangent);
            put(BINORMAL, tangents[i].binormal);
        }
    }
    // A refill reuses the existing name, and glBufferData replaces the whole store, so only the
    // first creation is logged.
    const bool created = vertexBuffer == 0;
    if (created)
        glGenBuffersARB(1, &vertexBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(records.size()), records.data(), GL_STATIC_DRAW_ARB);
    vertexBufferFilled = true;
    if (created)
        logLine("Created vertex VBO for mesh \"%s\"", name);
}

// Concatenates the batches' indices in list order into one buffer and records each batch's byte
// offset. For example, batches of 6 and 9 indices start at 0 and 24.
void Mesh::buildElementBuffer()
{
    std::vector<uint32_t> indices;
    for (ListNode* node = batches.first; node; node = node->next) {
        MeshBatch* batch = static_cast<MeshBatch*>(node->value);
        batch->elementOffset = uint32_t(indices.size() * sizeof(uint32_t));
        indices.insert(indices.end(), batch->indices, batch->indices + batch->count);
    }
    glGenBuffersARB(1, &elementBuffer);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, elementBuffer);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(indices.size() * sizeof(uint32_t)),
        indices.data(), GL_STATIC_DRAW_ARB);
    logLine("Created element VBO for mesh \"%s\"", name);
}

// Fills or rebinds the vertex buffer and builds or rebinds the element buffer. Every stream then
// points at its offset with the shared record stride.
void Mesh::enableBufferArrays()
{
    if (!vertexBufferFilled)
        fillVertexBuffer();
    else
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    if (elementBuffer == 0)
        buildElementBuffer();
    else
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, elementBuffer);

    const GLsizei stride = vertexStride;
    glVertexPointer(3, GL_FLOAT, stride, offsetPointer(attributeOffsets[POSITION]));
    glEnableClientState(GL_VERTEX_ARRAY);
    if (hasFlag(MESH_NORMALS)) {
        glNormalPointer(GL_FLOAT, stride, offsetPointer(attributeOffsets[NORMAL]));
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    if (hasFlag(MESH_COLOURS)) {
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, offsetPointer(attributeOffsets[COLOUR]));
        glEnableClientState(GL_COLOR_ARRAY);
    }
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        if (!hasFlag(uint16_t(MESH_TEXCOORDS0 << s)))
            continue;
        clientUnit(textureUnits[s]);
        glTexCoordPointer(2, GL_FLOAT, stride, offsetPointer(attributeOffsets[SET0 + s]));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (hasFlag(MESH_TANGENTS)) {
        clientUnit(GL_TEXTURE1_ARB);
        glTexCoordPointer(3, GL_FLOAT, stride, offsetPointer(attributeOffsets[TANGENT]));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        clientUnit(GL_TEXTURE2_ARB);
        glTexCoordPointer(3, GL_FLOAT, stride, offsetPointer(attributeOffsets[BINORMAL]));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// The element-buffer offset is used only when a buffer was built for a static mesh; otherwise
// indices come from the batch's own array.
void Mesh::drawBatch(MeshBatch* batch, bool applyShaders)
{
    // A batch of triangles without a shader draws in the current state.
    Shader* shader = applyShaders ? batch->getShader() : nullptr;
    if (shader)
        shader->apply();
    const void* source = batch->indices;
    if (elementBuffer != 0 && hasFlag(MESH_STATIC))
        source = offsetPointer(batch->elementOffset);
    glDrawElements(GL_TRIANGLES, batch->count, GL_UNSIGNED_INT, source);
    if (shader)
        shader->restore();
}

void Mesh::draw(bool applyShaders)
{
    for (ListNode* node = batches.first; node; node = node->next)
        drawBatch(static_cast<MeshBatch*>(node->value), applyShaders);
}

// A batch without a shader counts as opaque. drawOpaque and drawBlended use complementary tests,
// so each batch is drawn by exactly one of them.
void Mesh::drawOpaque(bool applyShaders)
{
    for (ListNode* node = batches.first; node; node = node->next) {
        MeshBatch* batch = static_cast<MeshBatch*>(node->value);
        Shader* shader = batch->getShader();
        if (!shader || !shader->isBlended())
            drawBatch(batch, applyShaders);
    }
}

void Mesh::drawBlended(bool applyShaders)
{
    for (ListNode* node = batches.first; node; node = node->next) {
        MeshBatch* batch = static_cast<MeshBatch*>(node->value);
        Shader* shader = batch->getShader();
        if (shader && shader->isBlended())
            drawBatch(batch, applyShaders);
    }
}

// Mirrors enableArrays: arrays are unlocked only on the client path, where they were locked and
// non-empty. Off the buffer path, the colour and normal arrays are disabled even when not flagged.
void Mesh::disableArrays()
{
    const bool buffers = usesBuffers();
    if (!buffers && GL_EXT_compiled_vertex_array_Flag && vertices.getCount() > 0)
        glUnlockArraysEXT();
    if (hasFlag(MESH_COLOURS) || !buffers)
        glDisableClientState(GL_COLOR_ARRAY);
    if (hasFlag(MESH_NORMALS) || !buffers)
        glDisableClientState(GL_NORMAL_ARRAY);
    for (int s = 0; s < MESH_TEXCOORD_SETS; ++s) {
        if (!hasFlag(uint16_t(MESH_TEXCOORDS0 << s)))
            continue;
        clientUnit(textureUnits[s]);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (hasFlag(MESH_TANGENTS)) {
        clientUnit(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        clientUnit(GL_TEXTURE2_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Both paths leave unit 0 client-active, so later client arrays bind there.
    clientUnit(GL_TEXTURE0_ARB);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Unbinding both buffers stops later client-array draws from reading their pointers as offsets
    // into this mesh's buffers.
    if (buffers) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
}
