// The sample show's effect script, read as the demo reads it from the built
// show folder: every kind built is in it, in step with the music.
#include "effects/ChangeDrawBuffer.h"
#include "effects/Effect.h"
#include "effects/EffectMgr.h"
#include "effects/EffectScriptLoader.h"
#include "effects/EffectType.h"
#include "effects/PostProcessingEffect.h"
#include "effects/SceneEffect.h"
#include "effects/StreamEffect.h"
#include "effects/VideoTexture.h"
#include "mesh/MeshMgr.h"
#include "particles/ParticleForce.h"
#include "particles/ParticleGenerator.h"
#include "particles/ParticleKinds.h"
#include "particles/ParticleRenderer.h"
#include "particles/ParticleSystem.h"
#include "render/CameraMgr.h"
#include "render/DepthMap.h"
#include "render/ImageMgr.h"
#include "render/PixelFormat.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "sg/Group.h"
#include "sg/SceneLoader.h"
#include "sg/mesh/DeformMesh.h"
#include "sg/mesh/Morph.h"
#include "sg/mesh/deformers/DeformerEntry.h"
#include "sg/special/Particles.h"
#include "showgen/Music.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The generator, renderer and force kinds of every particle system under root.
struct ParticleKindsSeen {
    // Each set holds getType() values, so a kind used by several systems counts once. The sets are
    // compared whole against the kind tables.
    std::set<int> generators, renderers, forces;

    // This walks the tree depth first from node. It records node's own system's kinds if node is a
    // Particles node, then recurses into each child.
    void add(const SG::Group& node)
    {
        auto* particles = dynamic_cast<const SG::Particles*>(&node);
        // A node that is not Particles, or a Particles node without a system, adds nothing, but
        // its children are still visited.
        if (const ParticleSystem* system = particles ? particles->getParticleSystem() : nullptr) {
            // The generator and the renderer may each be absent, and only the present ones are
            // recorded.
            if (system->getGenerator())
                generators.insert(system->getGenerator()->getType());
            if (system->getRenderer())
                renderers.insert(system->getRenderer()->getType());
            // Forces form a linked list whose values are ParticleForce pointers. An empty list
            // adds nothing.
            for (ListNode* force = system->getForces().first; force; force = force->next)
                forces.insert(static_cast<ParticleForce*>(force->value)->getType());
        }
        for (ListNode* child = node.children.first; child; child = child->next)
            add(*static_cast<SG::Group*>(child->value));
    }
};

// Collects the type of the first count rows of a kind table. The result is the set that the kinds
// seen in the show must equal.
template <class Row>
std::set<int> typesOf(KindTable<Row> table)
{
    std::set<int> types;
    for (int i = 0; i < table.count; ++i)
        types.insert(table.rows[i].type);
    return types;
}

TEST(DemoEffectScriptTest, EveryKindLoadsInStepWithTheMusic)
{
    // DEMO_BUILD_DIR comes from the build. The show folder under it is where the script and every
    // file it names are looked up, through relative paths.
    const std::string show = std::string(DEMO_BUILD_DIR) + "/show";
    // The test is skipped rather than failed when the sample show has not been built, so trees
    // without the show still pass.
    if (!std::filesystem::exists(show + "/data/effect/demo.effect"))
        GTEST_SKIP() << "the sample show is not built";
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The script is read through relative paths, so the working directory is moved into the show
    // folder only for the load.
    std::filesystem::current_path(show);
    // The timeline is a process-wide singleton. It is emptied first so that only this script's
    // effects are counted below.
    EffectMgr::instance->clear();
    bool loaded = false;
    {
        // The loader is scoped so that it is destroyed before the working directory is put back.
        EffectScriptLoader effects;
        loaded = effects.load("data\\effect\\demo.effect", nullptr);
    }
    // The directory is restored before ASSERT_TRUE, because a failed assertion returns from the
    // test at once.
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(loaded);

    // The first part fills 36 bars of 2 seconds; what follows stays inside the music.
    EffectMgr& timeline = *EffectMgr::instance;
    // The first part is 36 bars of 2 seconds, which gives 72. The end must also not pass
    // MUSIC_BARS times MUSIC_BAR_SECONDS.
    EXPECT_EQ(timeline.getStart(), 0.0f);
    EXPECT_GE(timeline.getEnd(), 72.0f);
    EXPECT_LE(timeline.getEnd(), MUSIC_BARS * MUSIC_BAR_SECONDS);
    std::set<int> kinds;
    // Each scene file with the cameras its Scene effects' syncro lists name.
    std::map<std::string, std::set<std::string>> sceneFiles;
    // ChangeDrawBuffer effects are split by target name. "Screen" counts as a return to the
    // window, and any other name counts as a pass into a target.
    int intoTarget = 0, backToScreen = 0;
    // getPending holds the loaded effects in list order, and each value is an Effect.
    for (ListNode* node = timeline.getPending().first; node; node = node->next) {
        Effect* effect = static_cast<Effect*>(node->value);
        kinds.insert(effect->getTypeId());
        // Blocks, diffusion, spline brush and every type id from EFFECT_BLUR up must start at or
        // after 72 seconds and end by 100.
        if (effect->getTypeId() == EFFECT_BLOCKS || effect->getTypeId() >= EFFECT_BLUR
            || effect->getTypeId() == EFFECT_DIFFUSION || effect->getTypeId() == EFFECT_SPLINE_BRUSH) {
            // The timeline-effects segment.
            EXPECT_GE(effect->getStart(), 72.0f) << effect->getName();
            EXPECT_LE(effect->getEnd(), 100.0f) << effect->getName();
        }
        if (effect->getTypeId() == EFFECT_POST_PROCESSING) {
            EXPECT_EQ(static_cast<PostProcessingEffect*>(effect)->getProgramName(), "fx.tint");
        }
        // The stream's video must exist and have between 64 and 128 frames.
        if (effect->getTypeId() == EFFECT_STREAM) {
            // The generated video, read from the show folder's disk.
            VideoTexture* video = static_cast<StreamEffect*>(effect)->getVideo();
            ASSERT_NE(video, nullptr);
            EXPECT_GE(video->getFrameCount(), 64);
            EXPECT_LE(video->getFrameCount(), 128);
        }
        if (effect->getTypeId() == EFFECT_SCENE) {
            SceneEffect* scene = static_cast<SceneEffect*>(effect);
            // operator[] makes an empty camera set the first time a scene file is seen. A scene
            // without syncro entries is therefore still listed, and it later fails the non-empty
            // check.
            std::set<std::string>& cameras = sceneFiles[scene->sceneFile];
            for (const CameraSyncroEntry& entry : scene->getSyncro())
                cameras.insert(entry.camera);
        }
        if (effect->getTypeId() == EFFECT_CHANGE_DRAW_BUFFER) {
            const std::string& target = static_cast<ChangeDrawBuffer*>(effect)->getTargetName();
            (target == "Screen" ? backToScreen : intoTarget)++;
        }
    }
    // This is an exact set comparison, so a missing kind and an unexpected extra kind both fail.
    const std::set<int> expected = {EFFECT_CHANGE_DRAW_BUFFER, EFFECT_CHANGE_VIEWPORT, EFFECT_CLEAR_BUFFER,
        EFFECT_FLASH, EFFECT_IMAGE, EFFECT_INVERT, EFFECT_LINES, EFFECT_POST_PROCESSING, EFFECT_SCENE, EFFECT_STREAM,
        EFFECT_BLOCKS, EFFECT_TEXT, EFFECT_GLOW, EFFECT_BLUR, EFFECT_DIFFUSION, EFFECT_TEXT_FADE, EFFECT_DISSOLVE_BRUSH,
        EFFECT_SPLINE_BRUSH, EFFECT_HERMITE_BRUSH, EFFECT_TUNNEL};
    EXPECT_EQ(kinds, expected);
    // Every pass into the render target returns to the window.
    EXPECT_GT(intoTarget, 0);
    // Equal counts mean each switch into the render target is paired with one switch back to
    // Screen.
    EXPECT_EQ(intoTarget, backToScreen);
    // The timeline is emptied before the scenes load, so no effect from the script outlives this
    // part.
    timeline.clear();

    // Every scene script the show names loads, with the kinds built so far
    // and the cameras its syncro lists name.
    EXPECT_FALSE(sceneFiles.empty());
    // The shader script is not loaded here: stand-ins for the shaders the
    // scenes name, held here, since a scene that goes gives its shaders back.
    std::vector<Ref> standIns;
    for (const char* name : {"scene.flare", "scene.glow", "scene.trail", "torus", "particles.crate", "particles.fire",
             "particles.smoke", "particles.ember", "particles.spark", "particles.rain", "specials.blob", "specials.shell", "specials.sun",
             "deform.surface", "perpixel.flare",
             "extras.spark", "motion.arm", "motion.boid", "motion.boid.gold", "motion.goal"}) {
        Shader* shader = new Shader;
        shader->setName(name);
        ShaderMgr::instance->addShader(shader);
        standIns.push_back(Ref(shader));
    }
    // The depth image the application registers for shadows.
    DepthMap* shadowImage = new DepthMap(GL_DEPTH_COMPONENT24);
    shadowImage->setName("ShadowImage.small");
    shadowImage->setAlias("256x256 ShadowImage");
    shadowImage->allocate(256, 256, PF_DEPTH_COMPONENT);
    ImageMgr::instance->addImage(shadowImage);
    // The mesh manager is reset and given its defaults. The obj folder is added as a search path
    // relative to the show folder.
    MeshMgr::instance->clear();
    MeshMgr::instance->registerDefaults();
    MeshMgr::instance->addSearchPath("data\\obj\\");
    // Nodes that each scene must hold, by its file.
    const std::map<std::string, std::vector<const char*>> expectedNodes = {
        {"data\\scene\\demo.scene", {"orbit", "close", "ring"}},
        {"data\\scene\\particles.scene",
            {"particles.eye", "particles.burst", "particles.fire", "particles.smoke", "particles.embers",
                "particles.sparks", "particles.rain"}},
        {"data\\scene\\shadows.scene", {"sun", "floor", "spinner", "hopper", "circler"}},
        {"data\\scene\\shadowplane.scene", {"planar.plane", "planar.torus", "planar.hopper"}},
        {"data\\scene\\specials.scene", {"specials eye", "blobs", "left ball", "sun flare", "vessel light"}},
        {"data\\scene\\deform.scene", {"deform.eye", "deform.morph", "deform.column", "deform.ball", "deform.slab"}},
        {"data\\scene\\perpixel.scene", {"perpixel.warm", "perpixel.cool", "perpixel.floor", "perpixel.knot"}},
        {"data\\scene\\perpixel_bump.scene", {"bumpmap.light", "bumpmap.floor", "bumpmap.knot"}},
        {"data\\scene\\extras.scene",
            {"extras ring", "extras copy left", "extras sparks", "extras badge", "extras words"}},
        {"data\\scene\\motion.scene", {"motion view", "arm", "goal", "birds"}},
    };
    ParticleKindsSeen particleKinds;
    // Scene files and the meshes they name are also relative to the show folder.
    std::filesystem::current_path(show);
    // Only scene files named by some Scene effect are loaded. An entry in expectedNodes whose file
    // no effect names is never checked.
    for (const auto& [file, cameras] : sceneFiles) {
        SceneLoader loader;
        // The root is owned here, so each scene is destroyed at the end of its own iteration.
        std::unique_ptr<SG::Group> root(loader.load(file));
        ASSERT_TRUE(root) << file;
        particleKinds.add(*root);
        int rootType = root->getNodeType();
        EXPECT_TRUE(rootType == SG::NODE_DEFAULT_LIGHTING || rootType == SG::NODE_PER_PIXEL_LIGHTING ||
                    rootType == SG::NODE_PER_PIXEL_BUMP_MAP_LIGHTING)
            << file;
        // A file without an entry in expectedNodes skips the name checks but still gets the camera
        // checks below.
        auto named = expectedNodes.find(file);
        if (named != expectedNodes.end()) {
            for (const char* name : named->second)
                EXPECT_NE(root->find(name), nullptr) << file << ": " << name;
        }
        EXPECT_FALSE(cameras.empty()) << file;
        for (const std::string& camera : cameras)
            EXPECT_NE(root->find(camera), nullptr) << file << ": " << camera;
        // These checks apply only to a scene that holds a node of that name.
        if (SG::Group* arm = root->find("arm")) {
            EXPECT_EQ(arm->controllers.count, 1);
        }
        if (SG::Group* birds = root->find("birds")) {
            EXPECT_EQ(birds->getNodeType(), SG::NODE_FLOCK_SYSTEM);
        }
        if (file == "data\\scene\\deform.scene") {
            // Every deformer kind, on meshes of their own, and a morph with its targets.
            std::set<int> deformers;
            for (const char* name : {"deform.column", "deform.ball", "deform.slab"}) {
                auto* node = dynamic_cast<SG::DeformMesh*>(root->find(name));
                ASSERT_NE(node, nullptr) << name;
                ASSERT_NE(node->getMesh(), nullptr) << name;
                for (const DeformerEntry* entry = node->firstDeformer(); entry; entry = entry->next)
                    deformers.insert(entry->kind);
            }
            // Nine distinct deformer kinds must appear across the three meshes. A kind repeated on
            // another mesh counts once.
            EXPECT_EQ(deformers.size(), 9u);
            auto* morph = dynamic_cast<SG::Morph*>(root->find("deform.morph"));
            ASSERT_NE(morph, nullptr);
            EXPECT_EQ(morph->targetCount(), 2);
        }
    }
    std::filesystem::current_path(cwd);
    // Every particle generator, renderer and force is in some system of the show.
    EXPECT_EQ(particleKinds.generators, typesOf(generatorKinds()));
    EXPECT_EQ(particleKinds.renderers, typesOf(rendererKinds()));
    EXPECT_EQ(particleKinds.forces, typesOf(forceKinds()));
    CameraMgr::instance->clear();
    MeshMgr::instance->clear();
    standIns.clear();
    ShaderMgr::instance->clear();
    ImageMgr::instance->clear();
}

} // namespace
