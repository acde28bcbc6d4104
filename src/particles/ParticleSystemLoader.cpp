/*
 * Reads and writes a particle system's text block. load scans lines until a brace that no
 * sub-block claims, and hands the SpawnRate, Generator, Renderer and force sub-blocks to readers
 * that consume their own lines up to their closing brace. setup runs only after the scan, so Max,
 * SpawnRate, the generator and the renderer may come in any order. Key tables pair each force
 * keyword with its field, so one template reads and one writes every force block. write emits the
 * same keys in the spelling load tests.
 */
#include "particles/ParticleSystemLoader.h"

#include "anim/Envelope.h"
#include "mesh/MeshMgr.h"
#include "particles/Force.h"
#include "particles/ForceToVelocity.h"
#include "particles/ParticleKinds.h"
#include "particles/ParticleRenderer.h"
#include "particles/ParticleSystem.h"
#include "particles/RadialForce.h"
#include "particles/ReflectionPlane.h"
#include "particles/ReflectionSphere.h"
#include "render/Ref.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"

namespace {

// Each keyword keeps its trailing blank: readParamKey matches it with contains, and writeParamKeys
// prints it directly before the value.
ParamKeys<RadialForce> radialKeys()
{
    static const ParamKey<RadialForce> rows[] = {
        {"Center ", nullptr, &RadialForce::center},
        {"Radius ", &RadialForce::radius, nullptr},
        {"Strength ", &RadialForce::strength, nullptr},
    };
    return paramKeys(rows);
}

ParamKeys<Force> forceKeys()
{
    static const ParamKey<Force> rows[] = {
        {"Direction ", nullptr, &Force::direction},
        {"Strength ", &Force::strength, nullptr},
    };
    return paramKeys(rows);
}

ParamKeys<ReflectionPlane> planeKeys()
{
    static const ParamKey<ReflectionPlane> rows[] = {
        {"Position ", nullptr, &ReflectionPlane::position},
        {"Normal ", nullptr, &ReflectionPlane::normal},
        {"Bounciness ", &ReflectionPlane::bounciness, nullptr},
    };
    return paramKeys(rows);
}

ParamKeys<ReflectionSphere> sphereKeys()
{
    static const ParamKey<ReflectionSphere> rows[] = {
        {"Position ", nullptr, &ReflectionSphere::position},
        {"Radius ", &ReflectionSphere::radius, nullptr},
        {"Bounciness ", &ReflectionSphere::bounciness, nullptr},
    };
    return paramKeys(rows);
}

// The keys of a force block up to "}"; a foreign line ends it with no force.
template <class F>
F* readForceKeys(std::istream& in, std::unique_ptr<F> force, ParamKeys<F> keys)
{
    // Every line either sets a key, closes the block or cuts it short.
    std::string line;
    while (nextLine(in, line)) {
        // Keys are tested before the brace, so a line holding both sets the key and the block goes
        // on.
        if (readParamKey(line, *force, keys))
            continue;
        if (ScriptReader::contains(line, "}"))
            break;
        // The half-read force is deleted by its unique_ptr, and the line that cut the block short
        // has already been consumed.
        return nullptr;
    }
    // Running out of input without a "}" still gives the force.
    return force.release();
}

template <class F>
void writeForceBlock(std::ostream& out, const char* head, const char* indent, const ParticleForce& force,
    ParamKeys<F> keys)
{
    // A force whose class does not match the row's class writes nothing at all.
    const F* kind = dynamic_cast<const F*>(&force);
    if (!kind)
        return;
    out << '\t' << head << '\n';
    writeParamKeys(out, indent, *kind, keys);
    out << "\t}\n";
}

void writeQuoted(std::ostream& out, const char* key, const std::string& text)
{
    out << "\t\t" << key << "\t\"" << text << "\"\n";
}

} // namespace

ParticleSystem* ParticleSystemLoader::load(std::istream& in)
{
    auto system = std::make_unique<ParticleSystem>();
    // max stays 0 when no Max line comes, and setup refuses 0.
    int max = 0;
    float spawnRate = 0.0f;
    std::unique_ptr<ParticleGenerator> generator;
    std::unique_ptr<ParticleRenderer> renderer;
    const KindTable<ForceKind> forces = forceKinds();
    std::string line;
    while (nextLine(in, line)) {
        // Info lines are skipped before any other key is tried, whatever else they contain.
        if (contains(line, "Info")) {
            continue;
        } else if (contains(line, "Name ")) {
            system->setName(quoted(line));
        } else if (contains(line, "Max ")) {
            // A value out of range fails the whole load, not just this key; MAX_PARTICLES caps the
            // pool that setup allocates.
            readKeyInt(line, max);
            if (max <= 0 || max > MAX_PARTICLES)
                return nullptr;
        } else if (contains(line, "SpawnRate {")) {
            auto envelope = std::make_unique<Envelope>();
            // A failed envelope read returns null, and the unique_ptrs delete the system and
            // everything read so far.
            if (!envelope->load(in))
                return nullptr;
            readLine(in); // the "}" of the SpawnRate block
            // A second SpawnRate block replaces the first, and setSpawnRateEnvelope deletes the
            // old one.
            system->setSpawnRateEnvelope(envelope.release());
        } else if (contains(line, "SpawnRate ")) {
            readKeyFloats(line, &spawnRate, 1);
            // A negative rate fails the load; whenever an envelope is present, update overrides
            // the rate anyway.
            if (spawnRate < 0.0f)
                return nullptr;
        } else if (contains(line, "Generator {")) {
            // A second Generator block replaces the first, and reset deletes the old one.
            generator.reset(readGenerator(in));
            if (!generator)
                return nullptr;
        } else if (contains(line, "Renderer {")) {
            renderer.reset(readRenderer(in));
            if (!renderer)
                return nullptr;
        } else {
            // Any other line is tried against the force heads in table order; a line that matches
            // none and has no brace is ignored.
            const ForceKind* kind = nullptr;
            for (int i = 0; i < forces.count && !kind; ++i)
                if (contains(line, forces.rows[i].head))
                    kind = &forces.rows[i];
            // A force block that fails to read gives null, which addForce drops, and the load
            // continues.
            if (kind)
                system->addForce(kind->read(in));
            else if (contains(line, "}"))
                break;
        }
    }
    // A refused setup (no Max, generator or renderer) leaves an inert
    // system; what it did not take is deleted here.
    if (system->setup(max, spawnRate, generator.get(), renderer.get())) {
        // Released only after a successful setup, which now owns both.
        generator.release();
        renderer.release();
    }
    return system.release();
}

ParticleGenerator* ParticleSystemLoader::readGenerator(std::istream& in)
{
    std::string line;
    while (nextLine(in, line)) {
        if (contains(line, "Type")) {
            // The kind's reader starts after the Type line and reads the rest of the block itself;
            // an unknown name fails the generator.
            const GeneratorKind* kind = generatorKindNamed(quoted(line));
            return kind ? kind->read(in) : nullptr;
        }
        // Lines before the type are skipped, but not past the block's end.
        if (contains(line, "}"))
            return nullptr;
    }
    // End of input came before any Type line.
    return nullptr;
}

bool ParticleSystemLoader::readCommonKey(const std::string& line, GeneratorParams& params,
    ParticleGenerator& generator)
{
    // A Flags line sets alwaysAlive from scratch but only adds Respawn and Burst, so a later Flags
    // line cannot clear those two. "Flags none" clears only alwaysAlive.
    if (contains(line, "Flags ")) {
        params.alwaysAlive = contains(line, "AlwaysAlive");
        if (contains(line, "Respawn"))
            generator.setFlags(generator.getFlags() | ParticleGenerator::RESPAWN);
        if (contains(line, "Burst"))
            generator.setFlags(generator.getFlags() | ParticleGenerator::BURST);
    } else if (contains(line, "Lifespan ")) {
        readKeyFloats(line, &params.lifespan, 1);
    } else if (contains(line, "MassVariance ")) {
        readKeyFloats(line, &params.massVariance, 1);
    } else if (contains(line, "Mass ")) {
        readKeyFloats(line, &params.mass, 1);
    } else if (contains(line, "ParticleSizeVariance ")) {
        readKeyFloats(line, &params.particleSizeVariance, 1);
    } else if (contains(line, "ParticleSize ")) {
        readKeyFloats(line, &params.particleSize, 1);
    } else if (contains(line, "ParticleColor ")) {
        readKeyFloats(line, params.particleColor, 3);
    } else {
        return false;
    }
    return true;
}

ParticleRenderer* ParticleSystemLoader::readRenderer(std::istream& in)
{
    std::string type, shaderName, meshName;
    // Once a Type, Shader or Mesh line has empty quotes, the renderer fails even if a later line
    // gives a name.
    bool emptyName = false;
    RendererFields fields;
    std::string line;
    while (nextLine(in, line)) {
        if (contains(line, "Type")) {
            type = quoted(line);
            emptyName = emptyName || type.empty();
        } else if (contains(line, "Shader")) {
            shaderName = quoted(line);
            emptyName = emptyName || shaderName.empty();
        } else if (contains(line, "Mesh")) {
            meshName = quoted(line);
            emptyName = emptyName || meshName.empty();
        } else if (contains(line, "Size")) {
            readKeyFloats(line, &fields.size, 1);
            if (fields.size <= 0.0f)
                fields.size = 1.0f;
        } else if (contains(line, "}")) {
            break;
        }
    }
    // Both a shader name and the shader registry are required; a missing Type line leaves type
    // empty, and the kind lookup below then fails.
    if (emptyName || shaderName.empty() || !ShaderMgr::instance)
        return nullptr;
    Ref shader = ShaderMgr::instance->findShader(shaderName);
    const RendererKind* kind = rendererKindNamed(type);
    if (!shader || !kind)
        return nullptr;
    // A Mesh name is dropped when there is no mesh registry, and the renderer is still made.
    if (!meshName.empty() && MeshMgr::instance)
        fields.mesh = MeshMgr::instance->findMesh(meshName);
    ParticleRenderer* renderer = kind->make(fields);
    renderer->setShader(shader);
    return renderer;
}

ParticleForce* ParticleSystemLoader::readRadialForce(std::istream& in)
{
    // Keys the block leaves out keep the values given to the constructor here.
    return readForceKeys(in, std::make_unique<RadialForce>(Vector3(), 1.0f, 1.0f), radialKeys());
}

ParticleForce* ParticleSystemLoader::readForce(std::istream& in)
{
    Force* force = readForceKeys(in, std::make_unique<Force>(Vector3(), 1.0f), forceKeys());
    // The direction is normalised only after the whole block is read, so its length in the text
    // does not survive.
    if (force)
        force->direction.normalize();
    return force;
}

ParticleForce* ParticleSystemLoader::readReflectionPlane(std::istream& in)
{
    ReflectionPlane* plane =
        readForceKeys(in, std::make_unique<ReflectionPlane>(Vector3(), Vector3(), 1.0f), planeKeys());
    // The plane's normal is normalised once the block is complete, whatever length the text gave
    // it.
    if (plane)
        plane->normal.normalize();
    return plane;
}

ParticleForce* ParticleSystemLoader::readReflectionSphere(std::istream& in)
{
    return readForceKeys(in, std::make_unique<ReflectionSphere>(Vector3(), 1.0f, 1.0f), sphereKeys());
}

ParticleForce* ParticleSystemLoader::readForceToVelocity(std::istream&)
{
    // There are no keys and no block, so nothing more is read and the stream stays at the next
    // line.
    return new ForceToVelocity;
}

void ParticleSystemLoader::writeRadialForce(std::ostream& out, const ParticleForce& force)
{
    writeForceBlock(out, "RadialForce {", "\t\t", force, radialKeys());
}

void ParticleSystemLoader::writeForce(std::ostream& out, const ParticleForce& force)
{
    writeForceBlock(out, "Force {", "\t\t", force, forceKeys());
}

// The key lines of the two reflection blocks start at the beginning of the line.
void ParticleSystemLoader::writeReflectionPlane(std::ostream& out, const ParticleForce& force)
{
    writeForceBlock(out, "ReflectionPlane {", "", force, planeKeys());
}

void ParticleSystemLoader::writeReflectionSphere(std::ostream& out, const ParticleForce& force)
{
    writeForceBlock(out, "ReflectionSphere {", "", force, sphereKeys());
}

void ParticleSystemLoader::writeForceToVelocity(std::ostream& out, const ParticleForce&)
{
    // A bare line, which load recognises by its head.
    out << "\tForceToVelocity\n";
}

bool ParticleSystemLoader::write(std::ostream& out, const ParticleSystem& system)
{
    out << "ParticleSystem {\n";
    if (!system.getName().empty())
        out << "\tName\t\"" << system.getName() << "\"\n";
    // An inert system has no pool; "Max 0" would not read back.
    if (system.getCapacity() > 0)
        out << "\tMax\t" << system.getCapacity() << '\n';
    if (const Envelope* envelope = system.getSpawnRateEnvelope()) {
        out << "\tSpawnRate {\n";
        // A failing envelope write makes the whole write fail, with the stream already holding
        // part of the block.
        if (!envelope->write(out, 0))
            return false;
        out << "\t}\n";
    } else {
        // With an envelope only the envelope is written, so the rate it last set is not saved.
        out << "\tSpawnRate\t" << system.getSpawnRate() << '\n';
    }

    if (const ParticleGenerator* generator = system.getGenerator()) {
        const GeneratorKind* kind = generatorKindOfType(generator->getType());
        const GeneratorParams& params = generator->commonParams();
        out << "\tGenerator {\n";
        // Without a table row there is no Type line and no kind keys, but the common keys are
        // still written.
        if (kind)
            writeQuoted(out, "Type", kind->name);
        // Every flag, so that the kind's default AlwaysAlive does not come back.
        out << "\t\tFlags";
        if (params.alwaysAlive)
            out << " AlwaysAlive";
        if (generator->hasFlag(ParticleGenerator::RESPAWN))
            out << " Respawn";
        if (generator->hasFlag(ParticleGenerator::BURST))
            out << " Burst";
        // With no word at all the line would be just "Flags", without the blank that readCommonKey
        // looks for in "Flags ". "none" makes the line match, so it clears AlwaysAlive.
        if (!params.alwaysAlive && !generator->hasFlag(ParticleGenerator::RESPAWN | ParticleGenerator::BURST))
            out << " none";
        out << '\n';
        // The common keys go out in the same spelling readCommonKey tests, each followed by its
        // blank.
        out << "\t\tLifespan " << params.lifespan << '\n';
        out << "\t\tMassVariance " << params.massVariance << '\n';
        out << "\t\tMass " << params.mass << '\n';
        out << "\t\tParticleSizeVariance " << params.particleSizeVariance << '\n';
        out << "\t\tParticleSize " << params.particleSize << '\n';
        out << "\t\tParticleColor " << params.particleColor[0] << ' ' << params.particleColor[1] << ' '
            << params.particleColor[2] << '\n';
        if (kind)
            kind->writeKeys(out, *generator);
        out << "\t}\n";
    }

    if (const ParticleRenderer* renderer = system.getRenderer()) {
        out << "\tRenderer {\n";
        // No Shader line is written when the handle holds no Shader.
        if (const Shader* shader = renderer->shader.as<Shader>())
            writeQuoted(out, "Shader", shader->getName());
        if (const RendererKind* kind = rendererKindOfType(renderer->getType())) {
            writeQuoted(out, "Type", kind->name);
            if (kind->writeOwn)
                kind->writeOwn(out, *renderer);
        }
        out << "\t}\n";
    }

    for (ListNode* node = system.getForces().first; node; node = node->next) {
        const ParticleForce& force = *static_cast<const ParticleForce*>(node->value);
        // Forces whose type has no table row are left out of the text.
        if (const ForceKind* kind = forceKindOfType(force.getType()))
            kind->write(out, force);
    }
    // This closing brace is what ends load's scan.
    out << "}\n";
    return true;
}
