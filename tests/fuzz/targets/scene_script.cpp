// The scene script: parsed into a tree, updated at a few show times, written
// and read back.
#include "FuzzTarget.h"

#include "render/CameraMgr.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "sg/Group.h"
#include "sg/SceneLoader.h"

#include <exception>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// This gives null both when the loader throws and when it returns null. Otherwise the returned
// root is owned by the caller.
std::unique_ptr<SG::Group> parse(const std::string& text)
{
    std::istringstream in(text);
    SceneLoader loader;
    try {
        return std::unique_ptr<SG::Group>(loader.parse(in));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Held, so that no renderer given back deletes it from the registry.
Ref registerParticleShader()
{
    // The shader is deleted here only if no manager exists or addShader refuses it. Otherwise the
    // registry keeps it.
    Shader* shader = new Shader;
    shader->setName("fuzz.particles");
    if (!ShaderMgr::instance || !ShaderMgr::instance->addShader(shader)) {
        delete shader;
        return Ref();
    }
    return ShaderMgr::instance->findShader("fuzz.particles");
}

} // namespace

// The context and the shader are static, so they are set up once per process and shared by all
// runs. Each run then parses, updates, writes and reparses one tree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Lights read the driver's limit when they are made.
    static bool context = fuzz::makeGLCurrent();
    (void)context;
    // The shader the particle renderers of the seeds look up.
    static Ref shader = registerParticleShader();
    // Any input that throws or gives no root ends with only the camera cleanup.
    std::unique_ptr<SG::Group> root = parse(fuzz::text(data, size));
    if (root) {
        // The five times are: before the start, at zero, partway, a few seconds in, and far past
        // any seed's keys.
        for (float t : {-1.0f, 0.0f, 0.5f, 3.0f, 1000.0f})
            root->update(t);
        // The tree is written starting at depth 0, and the text is kept for a second parse.
        std::ostringstream out;
        root->write(out, 0);
        // The first tree is destroyed before the written text is parsed. The second tree is
        // dropped as soon as parse returns, since its result is not kept.
        root.reset();
        parse(out.str());
    }
    // Cameras the script made are cleared when the manager exists, so they do not carry into the
    // next run.
    if (CameraMgr::instance)
        CameraMgr::instance->clear();
    return 0;
}

// Each seed is one script. Together they cover the kinds of scene node, including broken and
// self-referring cases.
std::vector<std::string> fuzzSeeds()
{
    // This is one two-key envelope block, reused by every animated property in the seeds below.
    const std::string envelope = "{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\nKey 1 2 3 0 0 0 0 0 0 0\nBehaviors 2 2\n}\n";
    // The seeds cover many cases. Lights and a camera sit under default lighting, and a comment
    // and an empty group come before the root. There are IK joints and goals, and metaobjects in a
    // cube grid. There are references, one to itself, and sparks with odd nodes. Particles use the
    // registered shader, and there is a shadow plane, deform modifiers and a morph. Lens flares
    // include a missing node. Per-pixel lighting repeats ShadowColor, while bump-map lighting has
    // an empty Shadows and nan/inf colour. Text has an unclosed message, and octrees have extreme
    // depths. The rest are volumizer, mirrors attached to each other, an array, particle images
    // and a flock system.
    return {
        "DefaultLighting {\nName \"root\"\nShadows yes\nShadowColor 0 0 0 0.5\nShadowCaster \"sun\"\n"
        "Group {\nName \"g\"\nPivotPosition 1 2 3\nEnable {\n" + envelope + "}\n"
        "KeyframerLW {\nChannel 0\n" + envelope + "Channel 3\n" + envelope + "}\n"
        "DirectionalLight {\nName \"sun\"\nDiffuse 1 1 1 1\nDirection 0 -1 0\n}\n}\n"
        "SpotLight {\nCutoff 30\nExponent 2\nLength 20\nPosition 0 5 0\n}\n"
        "PointLight {\nRadius 1 2 3\nSize 2\nColor 1 0 0 1\n}\n"
        "Camera {\nName \"eye\"\nActive yes\nFOV 50\nClipPlanes 1 100\nFovAmount {\n" + envelope + "}\n}\n}\n",
        "; a root among other lines\nGroup {\n}\nDefaultLighting {\nGroup {\nKeyframer {\n"
        "Translate {\nType \"Hermite\"\nNumKeys 3\nKey 0 0 0 0\nKey 1 1 0 0\nKey 2 1 1 0\n}\n"
        "Rotate {\nNumKeys 2\nKey 0 0 1 0 0\nKey 2 0 1 0 180\n}\nScale {\nNumKeys 1\nKey 0 2\n}\n}\n}\n"
        "Mirror {\nGroup {\n}\n}\nIKController {\n}\n}\n",
        "DefaultLighting {\nGroup {\nName \"t\"\n}\nGroup {\nName \"a\"\nGroup {\nName \"b\"\n}\n"
        "IKController {\nName \"ik\"\nNumIterations 16\nProcessOrder END_TO_ROOT\nNumJoints 2\nNumGoals 1\n"
        "IKJoint {\nObject \"a\"\nAllowRotZ yes\nMinRot 0 0 -1\nMaxRot 0 0 1\nDampRot 1 1 0.5\n}\n"
        "IKJoint {\nObject \"b\"\nAllowTrnX yes\nMinTrn -1 0 0\nMaxTrn 1 0 0\nName \"j\"\n}\n"
        "IKGoal {\nName \"g\"\nTarget \"t\"\nEffector \"b\"\nWeight 1\n}\n}\n}\n}\n",
        "DefaultLighting {\nCubeGrid {\nGridSize 6\nThreshold 0.1\nThreshold {\n" + envelope + "}\n"
        "MetaObject {\nType SPHERE\nRadius 8\n}\nMetaObject {\nType TORUS\nRevolution 4\nDisk 1\n}\n"
        "MetaObject {\nType CUBE\nSide 3\nN 2.5\n}\n}\n}\n",
        "DefaultLighting {\nGroup {\nName \"src\"\n}\nReference {\nName \"r\"\nRefNode \"src\"\n}\n"
        "Reference {\nName \"loop\"\nRefNode \"loop\"\n}\n"
        "Sparks {\nNode 10 1 0.5 2 \"src\"\nNode \"src\" 5 0 1 1\nNode 1e30 1 1 1 \"src\"\n}\n}\n",
        "DefaultLighting {\nParticles {\nName \"p\"\nParticleSystem {\nName \"s\"\nMax 16\nSpawnRate {\n" + envelope +
        "}\nGenerator {\nType \"Sphere\"\nFlags AlwaysAlive Burst\nLifespan 2\nMass 0\nRadius 1\nSpeed 2\n}\n"
        "Renderer {\nShader \"fuzz.particles\"\nType \"StretchQuads\"\nSize 2\n}\n"
        "RadialForce {\nCenter 0 0 0\nRadius 3\nStrength 1\n}\nForce {\nDirection 0 -1 0\nStrength 9.81\n}\n"
        "ForceToVelocity\nReflectionPlane {\nPosition 0 -1 0\nNormal 0 1 0\nBounciness 0\n}\n"
        "ReflectionSphere {\nPosition 0 0 0\nRadius 1\nBounciness 1\n}\n}\n"
        "ParticleSystem {\nMax 4\nGenerator {\nType \"Rain\"\n}\nRenderer {\nShader \"fuzz.particles\"\n"
        "Type \"Lines\"\n}\n}\n}\n}\n",
        "DefaultLighting {\nShadowColor 0.5 0.5 0.5 1\nShadows yes\nShadowCaster \"spot\"\n"
        "SpotLight {\nName \"spot\"\nCutoff 45\nLength 50\n}\n"
        "ShadowPlane {\nPlane 0 1 0 0\nLight 4 10 0 1\nPosition 1 0 1\nSize 5 0 5\nEnable no\n"
        "Group {\nName \"caster\"\n}\n}\n}\n",
        "DefaultLighting {\nDeformMesh {\nName \"d\"\nBend {\nAxis 2\nDir 0.5\nFrom -1\nTo 1\nBendAngle {\n" + envelope +
        "}\n}\nMelt {\nCenter 0 0 0\nSize 1 1 1\nBulge {\n" + envelope + "}\nYBR 10\nZBR 1\nVis 0\nNegAxis no\nAxis 4\n}\n"
        "SinWave {\nAxis 3\nAmp1 1\nAmp2 {\n" + envelope + "}\nWave 0\nPhase 0.5\nDecay 1\nFlex 1\n}\n"
        "Taper1 {\nAxis 1\nCenter 0 0 0\nMin 0 0 0\nMax 0 0 0\nFactor {\n" + envelope + "}\n}\n"
        "Taper2 {\nAxis 2\nFactorA {\n" + envelope + "}\nFactorB {\n" + envelope + "}\n}\n"
        "Twist {\nAxis 7\nCoords 3\nSize 0 1 1\nTwistAngle {\n" + envelope + "}\n}\n"
        "Wave {\nDisplace 6\nAmplitude 1\nPhase {\n" + envelope + "}\nFiniteRange yes\nRange 2\nWavelength {\n" + envelope +
        "}\n}\nVortex {\nAxis 4\nVortexAngle {\n" + envelope + "}\nSize 0 0 0\n}\n"
        "Perlin {\nAxis 7\nDisplace 7\nType 3\nFrequency {\n" + envelope + "}\nScaleY {\n" + envelope + "}\n}\n"
        "Type BUMPMAP_EDGEMESH\nGlowShells 2\n}\n}\n",
        "DefaultLighting {\nMorph {\nName \"m\"\nType MESH\nNumMeshes 3\nMorphAmount {\n" + envelope +
        "}\nLazyPoints yes\n}\n}\n",
        "DefaultLighting {\nGroup {\nName \"sun\"\n}\nLensFlare {\nFlare 0 0.5 1 1 0.5 0.25 1\n"
        "Flare -1 -2 0.25 0 0 1 0.5\nNode \"sun\"\nNode \"none\"\n}\n}\n",
        "PerPixelLighting {\nName \"lit\"\nShadowColor 1 0 0 1\nShadows yes\nShadowColor 0 0 0 0.5\n"
        "PointLight {\nRadius 0 2 2\nColor 1 1 1 1\n}\nSpotLight {\nCutoff 45\n}\n}\n",
        "PerPixelBumpMapLighting {\nShadows \nShadows yes\nShadowColor nan inf 0 1\n"
        "PointLight {\nRadius 4 4 4\n}\nGroup {\n}\n}\n",
        "DefaultLighting {\nText {\nMessage {[\nTwo\nlines\n]}\nAlpha {\n" + envelope + "}\nFontSize 16 24\n"
        "FontKerningX {\n" + envelope + "}\nFontColor 1 0 0 1\nFontRotation {\n" + envelope + "}\n"
        "DrawMode ADDITIVE\nFont \"font\"\n}\nText {\nMessage {[\nnever closed\n",
        "DefaultLighting {\nOctree {\nName \"o\"\nType BUMPMAP_EDGEMESH\nMaxTris 10\nBoxSide 5\nMaxDepth 99\n"
        "Group {\n}\n}\nOctree {\nMaxDepth -1\nObject \"none.msh\"\n}\n}\n",
        "DefaultLighting {\nGroup {\nName \"light\"\n}\nVolumizer {\nEmitter \"light\"\nVolume \"light\"\n"
        "Color 1 0.5 0.25 1\nLength {\n" + envelope + "}\nStrength {\n" + envelope + "}\nDensity {\n" + envelope +
        "}\n}\n}\n",
        "DefaultLighting {\nGroup {\nName \"g\"\n}\nMirror {\nName \"a\"\nPlane 0 0 1 0\nPlaneSize 2 2 0\nAttach \"b\"\n"
        "Attach \"g\"\n}\nMirror {\nName \"b\"\nMirrorType MESH\nAttach \"a\"\n}\n"
        "Array {\nCloneNode \"g\"\nCount 2 2 2\nLazyOffset yes\nOffsetX {\n" + envelope + "}\n}\n}\n",
        "DefaultLighting {\nParticleImage {\nAlpha {\n" + envelope + "}\nDistance {\n" + envelope + "}\n"
        "ParticleScale {\n" + envelope + "}\nMaxDistance 40\nImage \"none\"\nParticleImage \"none\"\n}\n}\n",
        "DefaultLighting {\nFlockSystem {\nName \"f\"\nMaxSpeed 0.5\nDesiredSpeed 0.2\nMinUrgency 0.02\n"
        "MaxUrgency 0.2\nMaxChange 0.05\nKeepAwayDistance 3\nSeparationDistance 1\nGravity 5\n"
        "DefaultPerceptionRange 6\nLimits -5 -2 -5 5 2 5\nSystemID 3\nNumBoids 4\nNumFlocks 2\n"
        "Flock {\nFlockID 0\nNumBoids 2\nMesh \"boid\"\nBoid {\nBoidID 1\nPerceptionRange 5\n"
        "Position 1 0 1\nVelocity 0 0 0\nOrientation 0 90 0\n}\nBoid {\n}\n}\n"
        "Flock {\nFlockID 1\nBoid {\nPosition 4 1 4\n}\n}\n}\n}\n",
    };
}
