/*
 * Binds each kind name or sub-block head of the particle-system text to its type number and to the
 * functions that build and write it, with one constant table each for generators, renderers and
 * forces. The loader finds generators and renderers by their quoted Type name when reading, and
 * finds any kind by its stored type when writing. Every lookup scans in table order and returns
 * the first match, or null. Force rows are scanned by the loader itself through forceKinds, so
 * their order decides which head wins.
 */
#include "particles/ParticleKinds.h"

#include "mesh/Mesh.h"
#include "particles/BubbleGenerator.h"
#include "particles/FireGenerator.h"
#include "particles/LinesRenderer.h"
#include "particles/MeshesRenderer.h"
#include "particles/ParticleForce.h"
#include "particles/ParticleSystemLoader.h"
#include "particles/PointsRenderer.h"
#include "particles/QuadsRenderer.h"
#include "particles/RainGenerator.h"
#include "particles/SmokeGenerator.h"
#include "particles/SphereGenerator.h"
#include "particles/StretchQuadsRenderer.h"

namespace {

using Loader = ParticleSystemLoader;

// Each generator's reader and key writer are the loader's templates, instantiated for that kind's
// class.
const GeneratorKind generators[] = {
    {"Bubble", GENERATOR_BUBBLE, Loader::readGeneratorOf<BubbleGenerator>, Loader::writeKeysOf<BubbleGenerator>},
    {"Fire", GENERATOR_FIRE, Loader::readGeneratorOf<FireGenerator>, Loader::writeKeysOf<FireGenerator>},
    {"Rain", GENERATOR_RAIN, Loader::readGeneratorOf<RainGenerator>, Loader::writeKeysOf<RainGenerator>},
    {"Smoke", GENERATOR_SMOKE, Loader::readGeneratorOf<SmokeGenerator>, Loader::writeKeysOf<SmokeGenerator>},
    {"Sphere", GENERATOR_SPHERE, Loader::readGeneratorOf<SphereGenerator>, Loader::writeKeysOf<SphereGenerator>},
};

// The block's Size becomes the point size; readRenderer has already turned a size of 0 or less
// into 1.
ParticleRenderer* makePoints(const RendererFields& fields)
{
    PointsRenderer* renderer = new PointsRenderer;
    renderer->setPointSize(fields.size);
    return renderer;
}

// No key sets the line width: it stays 1.
ParticleRenderer* makeLines(const RendererFields&)
{
    return new LinesRenderer;
}

ParticleRenderer* makeQuads(const RendererFields&)
{
    return new QuadsRenderer;
}

ParticleRenderer* makeStretchQuads(const RendererFields&)
{
    return new StretchQuadsRenderer;
}

// A null mesh here, for instance from a block without a Mesh line, gives a renderer whose begin,
// draw and end do nothing.
ParticleRenderer* makeMeshes(const RendererFields& fields)
{
    MeshesRenderer* renderer = new MeshesRenderer;
    renderer->setMesh(fields.mesh);
    return renderer;
}

// The cast holds because only the Points row names this writer, and rows are found by the
// renderer's own type.
void writePointSize(std::ostream& out, const ParticleRenderer& renderer)
{
    out << "\t\tSize\t" << static_cast<const PointsRenderer&>(renderer).getPointSize() << '\n';
}

// A renderer without a mesh writes no Mesh line, so it reads back with none.
void writeMeshName(std::ostream& out, const ParticleRenderer& renderer)
{
    if (const Mesh* mesh = static_cast<const MeshesRenderer&>(renderer).getMesh())
        out << "\t\tMesh\t\"" << mesh->getName() << "\"\n";
}

// A null writer means the kind writes nothing beyond its Type and Shader lines.
const RendererKind renderers[] = {
    {"Lines", RENDERER_LINES, makeLines, nullptr},
    {"Meshes", RENDERER_MESHES, makeMeshes, writeMeshName},
    {"Points", RENDERER_POINTS, makePoints, writePointSize},
    {"Quads", RENDERER_QUADS, makeQuads, nullptr},
    {"StretchQuads", RENDERER_STRETCH_QUADS, makeStretchQuads, nullptr},
};

// Order matters: the loader tests heads with contains, and "RadialForce {" contains "Force {", so
// the radial row must come first. ForceToVelocity has no braces, because it is a single line with
// no keys.
const ForceKind forces[] = {
    {"RadialForce {", FORCE_RADIAL, Loader::readRadialForce, Loader::writeRadialForce},
    {"Force {", FORCE_DIRECTIONAL, Loader::readForce, Loader::writeForce},
    {"ForceToVelocity", FORCE_TO_VELOCITY, Loader::readForceToVelocity, Loader::writeForceToVelocity},
    {"ReflectionPlane {", FORCE_REFLECTION_PLANE, Loader::readReflectionPlane, Loader::writeReflectionPlane},
    {"ReflectionSphere {", FORCE_REFLECTION_SPHERE, Loader::readReflectionSphere, Loader::writeReflectionSphere},
};

// Compares the whole name exactly and case by case; the first matching row wins, and an unknown
// name gives null.
template <class Row, int N>
const Row* byName(const Row (&rows)[N], const std::string& name)
{
    for (const Row& row : rows)
        if (name == row.name)
            return &row;
    return nullptr;
}

// Same scan by type number; two rows with one type would let only the first be found.
template <class Row, int N>
const Row* byType(const Row (&rows)[N], int type)
{
    for (const Row& row : rows)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Takes the count from the array's own type, so adding a row needs no count kept in step.
template <class Row, int N>
KindTable<Row> table(const Row (&rows)[N])
{
    return {rows, N};
}

} // namespace

// The whole tables, for callers that walk the rows themselves in order.
KindTable<GeneratorKind> generatorKinds()
{
    return table(generators);
}

KindTable<RendererKind> rendererKinds()
{
    return table(renderers);
}

KindTable<ForceKind> forceKinds()
{
    return table(forces);
}

// An unknown Type name gives null here, which makes readGenerator fail and with it the whole load.
const GeneratorKind* generatorKindNamed(const std::string& name)
{
    return byName(generators, name);
}

const GeneratorKind* generatorKindOfType(int type)
{
    return byType(generators, type);
}

const RendererKind* rendererKindNamed(const std::string& name)
{
    return byName(renderers, name);
}

const RendererKind* rendererKindOfType(int type)
{
    return byType(renderers, type);
}

// There is no force lookup by name, because the loader matches force heads with contains over
// forceKinds instead.
const ForceKind* forceKindOfType(int type)
{
    return byType(forces, type);
}
