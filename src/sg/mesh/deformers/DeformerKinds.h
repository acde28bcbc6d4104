#pragma once

#include "math/Vector3.h"

class Deformer;
class Envelope;

// The kind number of a deformer entry.
enum DeformerKind {
    DEFORMER_BEND = 0,
    DEFORMER_MELT = 1,
    DEFORMER_SIN_WAVE = 2,
    DEFORMER_TAPER1 = 3,
    DEFORMER_TAPER2 = 4,
    DEFORMER_TWIST = 5,
    DEFORMER_WAVE = 6,
    DEFORMER_VORTEX = 7,
    DEFORMER_PERLIN = 8,
};

enum DeformerKeyForm { KEY_INT, KEY_FLOAT, KEY_VECTOR, KEY_FLAG };

// One parameter of a deformer block: its constant key (ending in a blank),
// its envelope key (ending in " {"), either of which may be absent, the form
// of its constant and the value it starts with.
struct DeformerKey {
    const char* constantKey;
    const char* envelopeKey;
    DeformerKeyForm form;
    float initial[3];
    const char* failure; // thrown when the envelope does not load
};

// A parameter's current value: ints and flags in integer, floats in
// number[0], vectors in number; the envelope, when present, feeds number[0].
struct DeformerValue {
    int integer = 0;
    float number[3] = {0.0f, 0.0f, 0.0f};
    Envelope* envelope = nullptr;
};

inline Vector3 vectorOf(const DeformerValue& value)
{
    return Vector3(value.number[0], value.number[1], value.number[2]);
}

struct DeformerKeys {
    const DeformerKey* rows;
    int count;
};

// One deformer block kind: its head, its keys in reading order, the order
// its writer emits them (null: reading order), its class and the lines
// logged around the add.
struct DeformerBlock {
    int kind;
    const char* head;
    DeformerKeys (*keys)();
    const int* writeOrder;
    Deformer* (*create)();
    const char* addingLine;
    const char* addedLine;
};

struct DeformerBlockTable {
    const DeformerBlock* rows;
    int count;
};

// The nine kinds in the order the DeformMesh block tests their heads.
DeformerBlockTable deformerBlocks();
const DeformerBlock* deformerBlockOfKind(int kind);
