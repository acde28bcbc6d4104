#pragma once

#include "core/ScriptBlocks.h"
#include "core/ScriptReader.h"
#include "particles/ParticleGenerator.h"
#include "particles/ParticleKeys.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>

class ParticleForce;
class ParticleRenderer;
class ParticleSystem;

// Reads the "ParticleSystem {" block of a scene script into a new system and
// writes a system back to it. Each reader starts on the line after its
// block's head and reads up to and including the block's "}".
class ParticleSystemLoader : public ScriptReader {
public:
    // The largest pool a block may ask for.
    static constexpr int MAX_PARTICLES = 1 << 18;

    // A new system, or null when the block is refused (Max <= 0 or too
    // large, a negative SpawnRate, a generator or renderer that does not
    // load). Errors inside the spawn-rate envelope throw.
    ParticleSystem* load(std::istream& in);

    static ParticleGenerator* readGenerator(std::istream& in);
    static ParticleRenderer* readRenderer(std::istream& in);
    static ParticleForce* readRadialForce(std::istream& in);
    static ParticleForce* readForce(std::istream& in);
    static ParticleForce* readReflectionPlane(std::istream& in);
    static ParticleForce* readReflectionSphere(std::istream& in);
    static ParticleForce* readForceToVelocity(std::istream& in);

    static bool write(std::ostream& out, const ParticleSystem& system);
    static void writeRadialForce(std::ostream& out, const ParticleForce& force);
    static void writeForce(std::ostream& out, const ParticleForce& force);
    static void writeReflectionPlane(std::ostream& out, const ParticleForce& force);
    static void writeReflectionSphere(std::ostream& out, const ParticleForce& force);
    static void writeForceToVelocity(std::ostream& out, const ParticleForce& force);

    // The keys every generator kind shares; false when the line is none.
    static bool readCommonKey(const std::string& line, GeneratorParams& params, ParticleGenerator& generator);

    // A kind's reader: its defaults, the common keys, then its own, up to
    // "}" or the end of the stream; the parameters set when it stops.
    template <class G>
    static ParticleGenerator* readGeneratorOf(std::istream& in)
    {
        typename G::Params params = G::readerDefaults();
        auto generator = std::make_unique<G>();
        std::string line;
        while (nextLine(in, line)) {
            if (readCommonKey(line, params, *generator) || readParamKey(line, params, G::keys()))
                continue;
            if (contains(line, "}"))
                break;
        }
        generator->setParams(params);
        return generator.release();
    }

    // A kind's own keys, two TABs in.
    template <class G>
    static void writeKeysOf(std::ostream& out, const ParticleGenerator& generator)
    {
        if (const G* kind = dynamic_cast<const G*>(&generator))
            writeParamKeys(out, "\t\t", kind->getParams(), G::keys());
    }
};
