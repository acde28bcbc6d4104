#pragma once

#include <istream>
#include <ostream>
#include <string>

class Mesh;
class ParticleForce;
class ParticleGenerator;
class ParticleRenderer;

// The kinds of the particle-system block, one table each for generators,
// renderers and forces. A reader and its writer stand in each row.

// A "Generator {" kind by its "Type" name: the reader of the lines after the
// "Type" line up to "}" and the writer of the kind's keys.
struct GeneratorKind {
    const char* name;
    int type;
    ParticleGenerator* (*read)(std::istream& in);
    void (*writeKeys)(std::ostream& out, const ParticleGenerator& generator);
};

// What a "Renderer {" block read besides its type and shader.
struct RendererFields {
    float size = 1.0f;
    Mesh* mesh = nullptr;
};

// A "Renderer {" kind by its "Type" name: made from the fields read, and
// the writer of its own lines.
struct RendererKind {
    const char* name;
    int type;
    ParticleRenderer* (*make)(const RendererFields& fields);
    void (*writeOwn)(std::ostream& out, const ParticleRenderer& renderer);
};

// A force kind by the head of its sub-block, in the order the block tests
// them ("RadialForce {" before "Force {"). The reader gets the lines after
// the head and gives null when a foreign line cuts the block short.
struct ForceKind {
    const char* head;
    int type;
    ParticleForce* (*read)(std::istream& in);
    void (*write)(std::ostream& out, const ParticleForce& force);
};

template <class Row>
struct KindTable {
    const Row* rows;
    int count;
};

KindTable<GeneratorKind> generatorKinds();
KindTable<RendererKind> rendererKinds();
KindTable<ForceKind> forceKinds();

const GeneratorKind* generatorKindNamed(const std::string& name);
const GeneratorKind* generatorKindOfType(int type);
const RendererKind* rendererKindNamed(const std::string& name);
const RendererKind* rendererKindOfType(int type);
const ForceKind* forceKindOfType(int type);
