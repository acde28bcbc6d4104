// The Scene effect: its block, the camera syncro list, the shared scenes,
// init's failures, and frames read back from the window.
#include "core/ArchivePassword.h"
#include "core/DataArchive.h"
#include "core/Logger.h"
#include "effects/EffectMgr.h"
#include "effects/SceneEffect.h"
#include "math/Camera.h"
#include "render/BlendState.h"
#include "render/CameraMgr.h"
#include "render/MaterialState.h"
#include "render/ShaderMgr.h"
#include "sg/Group.h"
#include "sg/Scene.h"
#include "sg/SceneMgr.h"
#include "sg/lighting/Light.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Window size of the test GL context; pixel checks sample its centre.
const int W = GLTestContext::WIDTH;
const int H = GLTestContext::HEIGHT;

// parseBlock gets the body of a block without its head line, ending at the closing brace.
std::unique_ptr<SceneEffect> read(const std::string& block)
{
    SceneEffectLoader loader;
    std::unique_ptr<SceneEffect> effect(static_cast<SceneEffect*>(loader.create()));
    std::istringstream in(block);
    EXPECT_TRUE(loader.parseBlock(in, effect.get()));
    return effect;
}

// A Camera block with a 60 degree field of view whose channel 0 key is set to x; twoCameras uses
// it with x at -10 and 10.
std::string camera(const char* name, float x)
{
    std::ostringstream out;
    out << "Camera {\nName \"" << name << "\"\nFOV 60\nKeyframerLW {\nChannel 0\n{ Envelope\n1\nKey " << x
        << " 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\nChannel 2\n{ Envelope\n1\nKey -5 0 3 0 0 0 0 0 0 0\n"
           "Behaviors 1 1\n}\n}\n}\n";
    return out.str();
}

// A group holding one point light of the given colour, with its channel 0 key set to x.
std::string sprite(float x, const char* color)
{
    std::ostringstream out;
    out << "Group {\nKeyframerLW {\nChannel 0\n{ Envelope\n1\nKey " << x
        << " 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\nPointLight {\nSize 2\nColor " << color << "\n}\n}\n";
    return out.str();
}

// Two cameras 20 apart, each looking at its own coloured sprite.
const std::string twoCameras = "DefaultLighting {\n" + camera("left", -10) + camera("right", 10) +
                               sprite(-10, "1 0 0 1") + sprite(10, "0 1 0 1") + "}\n";

class SceneEffectTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        CameraMgr::instance->clear();
        CameraMgr::instance->setViewport(W, H);
        SG::SceneMgr::instance->clear();
        SG::Light::resetAllocator(8);
        // Keeps the global manager pointer so TearDown can put it back after the fixture's own
        // manager is destroyed.
        saved = EffectMgr::instance;
        mgr = std::make_unique<EffectMgr>();
    }
    void TearDown() override
    {
        // The fixture's manager goes first, then the saved pointer is restored.
        mgr.reset();
        EffectMgr::instance = saved;
        SG::SceneMgr::instance->clear();
        CameraMgr::instance->clear();
        // Any GL error left by a test, including from frames drawn after a failed init, fails it
        // here.
        EXPECT_TRUE(takeGLErrors().empty());
        GLTest::TearDown();
    }
    SceneEffect* add(const std::string& block)
    {
        // init runs before addEffect; the pointer is taken out of the unique_ptr, so only mgr
        // holds the effect afterwards.
        SceneEffect* effect = read(block).release();
        effect->init();
        mgr->addEffect(effect);
        return effect;
    }
    void frame(float time)
    {
        // Clearing colour and depth first means each pixel check sees only the frame just drawn.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mgr->update(time);
        mgr->render();
    }
    EffectMgr* saved = nullptr;
    std::unique_ptr<EffectMgr> mgr;
    TempDir dir;
};

TEST(SceneEffectBlock, KeysWriterAndErrors)
{
    // The head line is left out, as read() requires.
    auto effect = read("Name \"scene\"\nStart 1\nEnd 9\nScene \"data\\scene\\a.scene\"\nShaders \"data\\shader\\a.shader\"\n"
                       "Camera \"eye\"\nLighting on\nSpecularOnly yes\n"
                       "CameraSyncro {\nChange \"b\" 10\n; a comment\nChange \"a\" 0\nChange \"c\"\n}\n}\n");
    EXPECT_EQ(effect->getTypeId(), 12);
    EXPECT_EQ(effect->sceneFile, "data\\scene\\a.scene");
    EXPECT_EQ(effect->shaderFile, "data\\shader\\a.shader");
    EXPECT_EQ(effect->cameraName, "eye");
    // Only the word yes turns Lighting on, so "on" leaves it off.
    EXPECT_FALSE(effect->lighting) << "a Lighting line without the word yes";
    EXPECT_TRUE(effect->specularOnly);
    // Sorted by time; a missing time is 0 and goes after the earlier 0.
    ASSERT_EQ(effect->getSyncro().size(), 3u);
    EXPECT_EQ(effect->getSyncro()[0].camera, "a");
    EXPECT_EQ(effect->getSyncro()[1].camera, "c");
    // Read as b 10, a 0, c with no time; after sorting, "c" takes time 0 and stays after "a",
    // which has the same time.
    EXPECT_EQ(effect->getSyncro()[2].camera, "b");

    std::ostringstream out;
    ASSERT_TRUE(effect->write(out, 0));
    std::string text = out.str();
    // rfind at position 0 tests only whether the text starts with the Scene head.
    ASSERT_EQ(text.rfind("Scene {\n", 0), 0u) << text;
    // Dropping the head line lets the written text be read back; writing it again must give the
    // same text.
    auto again = read(text.substr(text.find('\n') + 1));
    std::ostringstream twice;
    again->write(twice, 0);
    EXPECT_EQ(twice.str(), text);

    const char* unknown[] = {"Colour 1 1 1\n}\n", "CameraSyncro {\nSwitch \"a\" 1\n}\n}\n"};
    for (const char* block : unknown) {
        SceneEffectLoader loader;
        std::unique_ptr<Effect> broken(loader.create());
        std::istringstream in(block);
        try {
            loader.parseBlock(in, broken.get());
            ADD_FAILURE() << block;
        } catch (const std::runtime_error& e) {
            // An unknown key in the body or inside CameraSyncro throws with the loader's prefix.
            EXPECT_EQ(std::string(e.what()).rfind("SceneEffectLoader unknown token: ", 0), 0u) << e.what();
        }
    }
    // A syncro list cut short by the end of the file refuses the block.
    SceneEffectLoader loader;
    std::unique_ptr<Effect> cut(loader.create());
    std::istringstream in("CameraSyncro {\nChange \"a\" 1\n");
    // A missing closing brace in the syncro list returns false rather than throwing.
    EXPECT_FALSE(loader.parseBlock(in, cut.get()));
}

TEST(SceneEffectBlock, SyncroSelectsByTime)
{
    auto effect = read("CameraSyncro {\nChange \"first\" 0\nChange \"second\" 10\nChange \"third\" 20\n}\n}\n");
    effect->init();
    EXPECT_EQ(effect->getCameraName(), "first");
    const struct {
        float time;
        const char* camera;
    } cases[] = {{5, "first"}, {10, "second"}, {19.99f, "second"}, {25, "third"}, {-1, "third"}, {0, "first"}};
    for (const auto& c : cases) {
        effect->update(c.time);
        EXPECT_EQ(effect->getCameraName(), c.camera) << c.time;
        ASSERT_NE(effect->getCurrentSyncro(), nullptr);
        EXPECT_EQ(effect->getCurrentSyncro()->camera, c.camera);
    }
    // Equal times: the one read later wins from then on.
    auto same = read("CameraSyncro {\nChange \"early\" 5\nChange \"late\" 5\n}\n}\n");
    for (float t : {5.0f, 7.0f, 2.0f}) {
        same->update(t);
        EXPECT_EQ(same->getCameraName(), "late") << t;
    }
}

TEST_F(SceneEffectTest, EffectsOnOneFileShareOneScene)
{
    std::string file = dir.write("shared.scene", "DefaultLighting {\nGroup {\nName \"moved\"\n"
                                                 "KeyframerLW {\nChannel 0\n{ Envelope\n2\nKey 0 0 3 0 0 0 0 0 0 0\n"
                                                 "Key 100 100 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n}\n}\n}\n");
    SceneEffect* a = add("Start 0\nEnd 50\nScene \"" + file + "\"\n}\n");
    SceneEffect* b = add("Start 0\nEnd 50\nLayer 1\nScene \"" + file + "\"\n}\n");
    ASSERT_NE(a->getScene(), nullptr);
    EXPECT_EQ(a->getScene(), b->getScene());
    // The second effect on the same path reuses the loaded scene, so the registry holds one.
    EXPECT_EQ(SG::SceneMgr::instance->count(), 1);
    // Another spelling of the name is another scene.
    SceneEffect* c = add("Start 0\nEnd 50\nScene \"" + dir.path() + "/./shared.scene\"\n}\n");
    EXPECT_NE(c->getScene(), a->getScene());
    mgr->update(7.0f);
    EXPECT_FLOAT_EQ(a->getScene()->getRoot()->find("moved")->worldPosition.x, 7.0f);
    // The registry keeps its scenes when the effects go.
    mgr->clear();
    // Clearing the manager leaves both scenes in the registry.
    EXPECT_EQ(SG::SceneMgr::instance->count(), 2);
}

TEST_F(SceneEffectTest, SceneThatGivesNoRootLeavesNothingBehind)
{
    TempDir logDir;
    ASSERT_TRUE(Logger::instance->open(logDir.file("application.log")));
    // A lone Group gives no root, so init fails and the scene it made is not kept.
    std::string file = dir.write("noroot.scene", "Group {\n}\n");
    SceneEffect* effect = read("Start 0\nEnd 10\nScene \"" + file + "\"\n}\n").release();
    mgr->addEffect(effect);
    EXPECT_FALSE(effect->init());
    EXPECT_EQ(effect->getScene(), nullptr) << "the deleted scene is not kept";
    EXPECT_EQ(SG::SceneMgr::instance->count(), 0);
    // Frames on the failed effect must draw nothing and raise no GL error.
    frame(1.0f);
    frame(2.0f);
    Logger::instance->close();
    std::string log = readWholeFile(logDir.file("application.log"));
    EXPECT_NE(log.find("SceneEffect unable to load \"" + file + "\""), std::string::npos) << log;
}

TEST_F(SceneEffectTest, WithAnArchiveTheShaderScriptComesFromItsEntryAlone)
{
    auto cwd = std::filesystem::current_path();
    // Relative names resolve against the temporary folder; the old folder is restored at the end.
    std::filesystem::current_path(dir.path());
    // Both scripts are on disk; the archive holds only one of them.
    dir.write("packed.shader", "Shader {\nName \"packed on disk\"\n}\n");
    dir.write("extra.shader", "Shader {\nName \"from disk\"\n}\n");
    dir.write("a.scene", "DefaultLighting {\n}\n");
    dir.write("b.scene", "DefaultLighting {\n}\n");
    {
        zipwriter::ZipWriter writer("data.zip");
        zipwriter::EntryOptions options;
        ASSERT_TRUE(writer.add("packed.shader", "Shader {\nName \"packed\"\n}\n", options, archivePassword(),
                               "0123456789a"));
        ASSERT_TRUE(writer.close());
    }
    DataArchive archive;
    ASSERT_TRUE(archive.open("data.zip", archivePassword()));
    auto effectOf = [&](const std::string& scene, const std::string& shaders) {
        SceneEffectLoader loader;
        loader.setArchive(&archive);
        std::unique_ptr<SceneEffect> effect(static_cast<SceneEffect*>(loader.create()));
        std::istringstream in("Scene \"" + scene + "\"\nShaders \"" + shaders + "\"\n}\n");
        EXPECT_TRUE(loader.parseBlock(in, effect.get()));
        return effect;
    };

    auto packed = effectOf("a.scene", "packed.shader");
    EXPECT_TRUE(packed->init());
    EXPECT_TRUE(ShaderMgr::instance->findShader("packed"));
    // The archive entry is used, not the disk copy with the same name.
    EXPECT_FALSE(ShaderMgr::instance->findShader("packed on disk"));
    EXPECT_NE(packed->getScene(), nullptr);

    // Missing from the archive: not read from disk, and init stops before the scene.
    auto missing = effectOf("b.scene", "extra.shader");
    EXPECT_FALSE(missing->init());
    EXPECT_FALSE(ShaderMgr::instance->findShader("from disk"));
    EXPECT_EQ(missing->getScene(), nullptr);
    // Only a.scene has been loaded, so the failed init made no scene for b.
    EXPECT_EQ(SG::SceneMgr::instance->count(), 1);

    ShaderMgr::instance->clear();
    std::filesystem::current_path(cwd);
}

TEST_F(SceneEffectTest, SyncroListSwitchesCamerasAtItsTimesAndAfterSeekingBack)
{
    std::string file = dir.write("cameras.scene", twoCameras);
    // left at 2 and right at 10; left sees the red sprite and right the green one.
    add("Start 0\nEnd 100\nScene \"" + file + "\"\nCameraSyncro {\nChange \"left\" 2\nChange \"right\" 10\n}\n}\n");
    const struct {
        float time;
        RGBA centre;
    } frames[] = {
        {5, {255, 0, 0, 255}},  {15, {0, 255, 0, 255}}, {5, {255, 0, 0, 255}},
        {1, {0, 255, 0, 255}},  // before the first entry: the last one
        {30, {0, 255, 0, 255}}, {2, {255, 0, 0, 255}},
    };
    for (const auto& f : frames) {
        frame(f.time);
        expectPixel(W / 2, H / 2, f.centre, 3);
        // A red centre means the left camera, green means the right.
        EXPECT_EQ(CameraMgr::instance->current->name, f.centre.r ? "left" : "right") << f.time;
    }
}

TEST_F(SceneEffectTest, FixedCameraAndUnknownCameraName)
{
    std::string file = dir.write("cameras.scene", twoCameras);
    add("Start 0\nEnd 100\nScene \"" + file + "\"\nCamera \"right\"\n}\n");
    frame(1);
    expectPixel(W / 2, H / 2, {0, 255, 0, 255}, 3);
    mgr->clear();
    // An unknown name changes nothing: the current camera stays.
    CameraMgr::instance->setCurrentCamera(CameraMgr::instance->findCamera("left"));
    add("Start 0\nEnd 100\nScene \"" + file + "\"\nCamera \"nobody\"\n}\n");
    frame(1);
    expectPixel(W / 2, H / 2, {255, 0, 0, 255}, 3);
}

TEST_F(SceneEffectTest, SpecularPassLeavesNoLockOrBlackMaterialBehind)
{
    std::string file = dir.write("cameras.scene", twoCameras);
    add("Start 0\nEnd 100\nScene \"" + file + "\"\nCamera \"left\"\nLighting yes\nSpecularOnly yes\n}\n");
    frame(1);
    // The sprite is drawn unlit and additively: its red reaches the frame.
    expectPixel(W / 2, H / 2, {255, 0, 0, 255}, 3);
    EXPECT_FALSE(BlendState::isLocked());
    EXPECT_FALSE(MaterialState::isBlack());
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

} // namespace
