#pragma once

#include <cstdint>

// One vertex record: also the vertex record of the "MESH" file and the
// stride of the vertex client arrays (28 bytes).
struct Vertex {
    float position[3] = { 0.0f, 0.0f, 0.0f };
    float normal[3] = { 0.0f, 0.0f, 0.0f };
    uint8_t colour[4] = { 0, 0, 0, 255 };
};
static_assert(sizeof(Vertex) == 28, "the vertex record is 28 bytes");

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(TexCoord) == 8, "a coordinate pair is 8 bytes");

struct TangentSpace {
    float tangent[3] = { 0.0f, 0.0f, 0.0f };
    float binormal[3] = { 0.0f, 0.0f, 0.0f };
};
static_assert(sizeof(TangentSpace) == 24, "a tangent record is 24 bytes");
