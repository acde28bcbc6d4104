// Scene scripts of our own through SceneLoader: the common keys, the root
// and the skipped kinds, the four streams, the link lookups, the pending
// controllers, the errors and the round trips.
#include "SceneTestSupport.h"

#include "anim/Envelope.h"
#include "anim/KeyframerLW.h"
#include "anim/TrackKeyframer.h"
#include "core/ArchivePassword.h"
#include "core/DataArchive.h"
#include "math/EulerCamera.h"
#include "render/CameraMgr.h"
#include "render/ImageMgr.h"
#include "sg/Camera.h"
#include "sg/Controller.h"
#include "sg/Group.h"
#include "sg/SceneLoader.h"
#include "sg/lighting/DefaultLighting.h"
#include "sg/lighting/DirectionalLight.h"
#include "sg/lighting/PointLight.h"
#include "sg/lighting/SpotLight.h"
#include "sg/shadows/ShadowMap.h"
#include "support/TempDir.h"
#include "zip/ZipWriter.h"

#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using scenetest::constantEnvelope;
using scenetest::lwChannel;
using scenetest::lwKeyframer;

// Wraps the helper's raw root in a unique_ptr so each tree is freed at the end of the test. A
// script with no root gives an empty pointer.
std::unique_ptr<SG::Group> parse(const std::string& text)
{
    return std::unique_ptr<SG::Group>(scenetest::parse(text));
}

std::string root(const std::string& body)
{
    // The body must end its own lines with "\n", because the closing brace is appended directly
    // after it.
    return "DefaultLighting {\n" + body + "}\n";
}

SG::Group* child(SG::Group* node, int index)
{
    // Walks the intrusive child list index steps. An index past the end gives null, and the static
    // cast assumes every child is a Group.
    ListNode* entry = node->children.first;
    for (int i = 0; entry && i < index; ++i)
        entry = entry->next;
    return entry ? static_cast<SG::Group*>(entry->value) : nullptr;
}

std::string parseError(const std::string& text)
{
    // Only a runtime_error is caught; other exceptions propagate. A parse that returns normally,
    // even with no root, gives an empty string.
    try {
        parse(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

class SceneLoaderTest : public ::testing::Test {
protected:
    // Each test starts and ends with an empty camera manager, so state left there by one test does
    // not reach the next.
    void SetUp() override { CameraMgr::instance->clear(); }
    void TearDown() override { CameraMgr::instance->clear(); }
};

TEST_F(SceneLoaderTest, CommonNodeKeys)
{
    // The first group uses "yes"/"no" values and a two-number pivot. The second has a bare flag,
    // two Pivot lines, an Enable envelope and a track keyframer. The third has a brace inside a
    // quoted name and an LW keyframer.
    auto tree = parse(root("Group {\n"
                           "Name \"first\"\n"
                           "ForceVisible yes\n"
                           "PivotPosition 1 2\n"
                           "Enable no\n"
                           "}\n"
                           "Group {\n"
                           "Name \"second\"\n"
                           "ForceVisible\n"
                           "Pivot 4 5 6\n"
                           "Pivot 7\n"
                           "Enable {\n" +
                           constantEnvelope(0.0f) +
                           "}\n"
                           "Keyframer {\nTranslate {\nNumKeys 1\nKey 0 1 2 3\n}\n}\n"
                           "}\n"
                           "Group {\n"
                           "Name \"Mesh { in a name\"\n"
                           "ForceVisible no\n" +
                           lwKeyframer(lwChannel(1, 2.0f)) + "}\n"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->getNodeType(), SG::NODE_DEFAULT_LIGHTING);
    // A count of three shows that the "{" inside the third group's quoted name opens no block.
    ASSERT_EQ(tree->children.count, 3);

    SG::Group* first = child(tree.get(), 0);
    EXPECT_EQ(first->getName(), "first");
    EXPECT_TRUE(first->getForceVisible());
    // Values that do not scan are 0.
    EXPECT_EQ(first->pivot.x, 1.0f);
    EXPECT_EQ(first->pivot.y, 2.0f);
    EXPECT_EQ(first->pivot.z, 0.0f);
    EXPECT_FALSE(first->isEnabled());

    SG::Group* second = child(tree.get(), 1);
    EXPECT_FALSE(second->getForceVisible()) << "ForceVisible without a value clears it";
    // "Pivot " keeps the values that do not scan.
    EXPECT_EQ(second->pivot.x, 7.0f);
    EXPECT_EQ(second->pivot.y, 5.0f);
    EXPECT_EQ(second->pivot.z, 6.0f);
    ASSERT_NE(second->getEnableEnvelope(), nullptr);
    EXPECT_NE(dynamic_cast<TrackKeyframer*>(second->getKeyframer()), nullptr);
    // The enable envelope holds 0 at time 0, so the node is disabled only once update has
    // evaluated it.
    second->update(0.0f);
    EXPECT_FALSE(second->isEnabled());

    SG::Group* third = child(tree.get(), 2);
    EXPECT_EQ(third->getName(), "Mesh { in a name");
    EXPECT_EQ(third->children.count, 0);
    EXPECT_FALSE(third->getForceVisible());
    KeyframerLW* keyframer = dynamic_cast<KeyframerLW*>(third->getKeyframer());
    ASSERT_NE(keyframer, nullptr);
    // Missing channels get their default keys.
    ASSERT_NE(keyframer->getChannel(6), nullptr);
    EXPECT_EQ(keyframer->getChannel(6)->keyCount, 1);
    third->update(0.0f);
    // Channel 1 holds 2, which gives y = 2. Scale x is 1 from the default key filled in for the
    // missing channel.
    EXPECT_FLOAT_EQ(third->worldPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(third->worldScale.x, 1.0f);
}

TEST_F(SceneLoaderTest, NumbersThatAreNotFiniteAreNotTaken)
{
    // nan and inf are rejected as values: pivot x and y stay 0 while z takes 3. The spot keeps a
    // cutoff of 180 and a length of 10, while the finite exponent 2 is taken.
    auto tree = parse(root("Group {\nPivotPosition nan inf 3\n}\n"
                           "SpotLight {\nCutoff nan\nLength inf\nExponent 2\n}\n"));
    ASSERT_TRUE(tree);
    SG::Group* group = child(tree.get(), 0);
    EXPECT_EQ(group->pivot.x, 0.0f);
    EXPECT_EQ(group->pivot.y, 0.0f);
    EXPECT_EQ(group->pivot.z, 3.0f);
    SG::SpotLight* spot = dynamic_cast<SG::SpotLight*>(child(tree.get(), 1));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->cutoff, 180.0f);
    EXPECT_EQ(spot->length, 10.0f);
    EXPECT_EQ(spot->exponent, 2.0f);
}

TEST_F(SceneLoaderTest, RootIsTheFirstLightingBlockOnly)
{
    // A group before the root is ignored; so is everything after the root.
    auto tree = parse("Group {\nName \"before\"\n}\n" + root("Name \"root\"\nGroup {\nName \"inside\"\n}\n") +
                      root("Name \"second root\"\n"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->getName(), "root");
    ASSERT_EQ(tree->children.count, 1);
    EXPECT_EQ(child(tree.get(), 0)->getName(), "inside");
    // find searches the whole tree, so a null here shows the leading group was never attached.
    EXPECT_EQ(tree->find("before"), nullptr);

    // Neither a script with no lighting block nor empty text throws; both give a null root.
    EXPECT_FALSE(parse("Group {\nName \"no root\"\n}\n"));
    EXPECT_FALSE(parse(""));
}

TEST_F(SceneLoaderTest, BlocksOfKindsNotBuiltAreSkippedWholeAndLogged)
{
    scenetest::LogCapture log;
    // Nested blocks and a "}" deep inside must not end the skip early, and
    // none of the skipped lines may be left for the enclosing block.
    std::istringstream in("Name \"flock\"\n"
                          "Group {\nName \"hidden\"\n}\n"
                          "Attach \"x\"\n"
                          "Enable {\n" +
                          constantEnvelope(1.0f) +
                          "}\n"
                          "}\n"
                          "Group {\nName \"after\"\n}\n");
    // The head line counts as already read. The body nests a Group block and an Enable block with
    // an envelope, and the skip must stop right after the unbuilt block's own closing brace, so
    // the next line read is the following Group head.
    SceneLoader::skipUnbuilt("Unbuilt {", in);
    std::string line;
    ASSERT_TRUE(nextLine(in, line));
    EXPECT_EQ(line, "Group {");
    std::string text = log.text();
    EXPECT_NE(text.find("not built yet: Unbuilt {"), std::string::npos) << text;

    // A script without a lighting-model block gives no root.
    EXPECT_FALSE(parse("Group {\n}\n"));
}

TEST_F(SceneLoaderTest, LongerHeadsWin)
{
    // Kinds whose heads share an ending must each build their own node type, checked here in
    // reading order.
    auto tree = parse(root("DirectionalLight {\n}\nSpotLight {\n}\nPointLight {\n}\nCamera {\nName \"c\"\n}\n"));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->children.count, 4);
    EXPECT_EQ(child(tree.get(), 0)->getNodeType(), SG::NODE_DIRECTIONAL_LIGHT);
    EXPECT_EQ(child(tree.get(), 1)->getNodeType(), SG::NODE_SPOT_LIGHT);
    EXPECT_EQ(child(tree.get(), 2)->getNodeType(), SG::NODE_POINT_LIGHT);
    EXPECT_EQ(child(tree.get(), 3)->getNodeType(), SG::NODE_CAMERA);
}

TEST_F(SceneLoaderTest, ErrorsOfTheSubBlocks)
{
    const struct {
        std::string body;
        const char* message;
    } cases[] = {
        {"Group {\nEnable {\nno envelope here\n}\n}\n", "unable to load enable envelope"},
        {"Group {\nEnable {\n}\n}\n", "unable to load enable envelope"},
        {"Group {\nKeyframer {\nVisible {\nNumKeys 1\nKey 0\n}\n}\n}\n", "unable to load node keyframer"},
        {"Group {\nKeyframerLW {\nNumChannels 12\n}\n}\n", "wrong number of channels in keyframer"},
        // The envelope's own error comes through.
        {"Group {\nKeyframerLW {\nChannel 1\n}\n}\n", "unable to find expected envelope start token"},
        {"PointLight {\nShader \"no such shader\"\n}\n", "unable to find shader: no such shader"},
        {"Camera {\nFovAmount {\n}\n}\n", "unable to load FOV amount envelope"},
        {"ShadowImage \"no such image\"\n", "unable to find shadow image"},
    };
    // The message text is compared exactly, and streaming the body names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(parseError(root(c.body)), c.message) << c.body;

    // Nesting is bounded: deep enough for any scene, never the stack's end.
    std::string deep;
    // 100000 unclosed Group heads: the loader throws when it passes its depth bound, naming the
    // head line where that happened, instead of recursing until the stack runs out.
    for (int i = 0; i < 100000; ++i)
        deep += "Group {\n";
    EXPECT_EQ(parseError(root(deep)), "scene script nests its blocks too deeply: Group {");
    std::string fine;
    for (int i = 0; i < SceneLoader::MAX_DEPTH; ++i)
        fine = "Group {\n" + fine + "}\n";
    EXPECT_TRUE(parse(root(fine)));
}

TEST_F(SceneLoaderTest, FindDescendantNeverTheStartAndPopNameFromTheEnd)
{
    auto tree = parse(root("Name \"twin\"\nGroup {\nName \"a\"\nGroup {\nName \"twin\"\n}\n}\n"
                           "Group {\nName \"twin\"\n}\n"));
    ASSERT_TRUE(tree);
    SG::Group* deep = child(child(tree.get(), 0), 0);
    // find includes its start node, so the root named "twin" is returned; findDescendant skips the
    // start. Both remaining twins are descendants, and the grandchild under "a" is returned before
    // the root's second child, which shows a depth-first search.
    EXPECT_EQ(tree->find("twin"), tree.get());
    EXPECT_EQ(SceneLoader::findDescendant(tree.get(), "twin"), deep);
    EXPECT_EQ(SceneLoader::findDescendant(tree.get(), "nobody"), nullptr);

    std::vector<std::string> names = {"first", "second", "third"};
    // popName takes names from the back, and three pops leave the vector empty.
    EXPECT_EQ(SceneLoader::popName(names), "third");
    EXPECT_EQ(SceneLoader::popName(names), "second");
    EXPECT_EQ(SceneLoader::popName(names), "first");
    EXPECT_TRUE(names.empty());
}

struct Pending : SG::Controller {
    // A test controller that records its init and its deletion, so tests can check order and
    // ownership; clone and update do nothing.
    Pending(std::vector<std::string>& log, const std::string& label) : Controller(0), log(log), label(label) {}
    ~Pending() override { log.push_back("deleted " + label); }
    SG::Controller* clone() const override { return nullptr; }
    void update(float) override {}
    void init(SG::Group* root) override
    {
        // The log records the root passed to init and the node set through setNode, or "nothing"
        // when no node is set.
        log.push_back("init " + label + " under " + root->getName() + " on " +
                      (node ? node->getName() : std::string("nothing")));
    }
    std::vector<std::string>& log;
    std::string label;
};

TEST_F(SceneLoaderTest, PendingControllersAreOwnedUntilLinkedAndGoWithADroppedNode)
{
    std::vector<std::string> log;
    {
        SceneLoader loader;
        std::istringstream in(root("Name \"root\"\nGroup {\nName \"kept\"\n}\nGroup {\nName \"dropped\"\n}\n"));
        // Controllers of the nodes read so far, as the controller reader would add them.
        std::unique_ptr<SG::Group> tree(loader.parse(in));
        ASSERT_TRUE(tree);
        SG::Group* kept = tree->find("kept");
        SG::Group* dropped = tree->find("dropped");
        // below hangs under dropped, so dropping dropped must also reach the controllers of its
        // descendants.
        SG::Group* below = new SG::Group;
        below->setName("below");
        dropped->addChild(below);
        // "one" and "three" are attached to kept, and "two" to below.
        for (auto entry : {std::make_pair(kept, "one"), std::make_pair(below, "two"), std::make_pair(kept, "three")}) {
            Pending* controller = new Pending(log, entry.second);
            controller->setNode(entry.first);
            loader.addPendingController(entry.first, controller);
        }
        EXPECT_EQ(loader.pendingControllerCount(), 3);
        tree->removeChild(dropped);
        // Only the controller under the dropped subtree, "two", is deleted; "one" and "three" stay
        // pending.
        loader.dropNode(dropped);
        EXPECT_EQ(log, (std::vector<std::string>{"deleted two"}));
        EXPECT_EQ(loader.pendingControllerCount(), 2);

        // Linked: attached in reading order, initialised from the last one.
        std::istringstream again(root("Name \"root\"\n"));
        // A later parse on the same loader links what was pending: the count falls to 0 and kept
        // takes both controllers. init runs for "three" before "one".
        std::unique_ptr<SG::Group> second(loader.parse(again));
        EXPECT_EQ(loader.pendingControllerCount(), 0);
        EXPECT_EQ(kept->controllers.count, 2);
        EXPECT_EQ(log, (std::vector<std::string>{"deleted two", "init three under root on kept",
                                                 "init one under root on kept"}));
        // The node owns them now.
        log.clear();
        // Freeing the first tree deletes kept together with its controllers, in the order "three"
        // then "one".
        tree.reset();
        EXPECT_EQ(log, (std::vector<std::string>{"deleted three", "deleted one"}));
    }
    // Pending when the loader goes (a thrown parse): the loader deletes them.
    log.clear();
    {
        SceneLoader loader;
        SG::Group node;
        // The loader is destroyed while it still holds this controller, so the loader deletes it.
        loader.addPendingController(&node, new Pending(log, "left"));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"deleted left"}));
}

// ---- streams -----------------------------------------------------------

const std::string script = root("Name \"from %s\"\nGroup {\nName \"child\"\n}\n");

std::string named(const std::string& where)
{
    std::string text = script;
    // For example, named("disk") gives a root named "from disk".
    text.replace(text.find("%s"), 2, where);
    return text;
}

void writeGzip(const std::string& path, const std::string& text)
{
    // A failed ASSERT here returns only from this helper, so the test itself goes on.
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    gzwrite(file, text.data(), unsigned(text.size()));
    gzclose(file);
}

std::string bzip2Bytes(const std::string& text)
{
    // The output buffer is 1% larger than the input plus 600 bytes; for 1000 bytes of text that is
    // 1610. size goes in as the capacity and comes out as the compressed length, which resize then
    // keeps.
    std::string out(text.size() + text.size() / 100 + 600, '\0');
    unsigned size = unsigned(out.size());
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(&out[0], &size, const_cast<char*>(text.data()), unsigned(text.size()), 9, 0, 0),
              BZ_OK);
    out.resize(size);
    return out;
}

std::string rootName(SceneLoader& loader, const std::string& file)
{
    // The tree is freed on return. A load that gives no root yields the text "null".
    std::unique_ptr<SG::Group> tree(loader.load(file));
    return tree ? tree->getName() : "null";
}

// Runs in a fresh folder, so that the archive's entries and the disk files
// share their relative names.
class SceneStreamTest : public SceneLoaderTest {
protected:
    void SetUp() override
    {
        SceneLoaderTest::SetUp();
        saved = std::filesystem::current_path();
        // The base set-up runs first, then the working directory moves into the temporary folder.
        // TearDown restores the directory before the base tear-down, so later tests run where they
        // started.
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(saved);
        SceneLoaderTest::TearDown();
    }
    TempDir dir;
    std::filesystem::path saved;
};

TEST_F(SceneStreamTest, StreamsByEnding)
{
    // On disk: gzip, bzip2 and plain copies, a mixed-case file in a subfolder, noroot.scene, and
    // empty.scene, which has no lighting block.
    writeGzip("a.gscene", named("gzip"));
    dir.write("a.bscene", bzip2Bytes(named("bzip2")));
    dir.write("a.scene", named("disk"));
    dir.write("Folder/Mixed.SCENE", named("folder"));
    dir.write("noroot.scene", named("disk after archive"));
    dir.write("empty.scene", "Group {\n}\n");
    {
        // The writer is closed at the end of this block, before the archive is opened for reading.
        zipwriter::ZipWriter writer("data.zip");
        ASSERT_TRUE(writer.isOpen());
        zipwriter::EntryOptions options;
        options.encrypted = true;
        // The archive's a.scene shadows the disk copy. Its noroot.scene parses to no root. One
        // entry exists only in the archive, and the archive's a.gscene is never used, as the cases
        // below show.
        for (auto entry : {std::make_pair("a.scene", named("archive")), std::make_pair("noroot.scene", std::string("x\n")),
                           std::make_pair("only/in/archive.scene", named("entry")),
                           std::make_pair("a.gscene", named("archive gzip"))})
            ASSERT_TRUE(writer.add(entry.first, entry.second, options, archivePassword(), "0123456789a"));
        ASSERT_TRUE(writer.close());
    }
    DataArchive archive;
    ASSERT_TRUE(archive.open("data.zip", archivePassword()));

    SceneLoader disk;
    const struct {
        const char* file;
        const char* fromDisk;
        const char* withArchive;
    } cases[] = {
        {"a.gscene", "from gzip", "from gzip"}, // compressed variants come from disk only
        {"a.bscene", "from bzip2", "from bzip2"},
        {"a.scene", "from disk", "from archive"},
        {"folder\\mixed.scene", "from folder", "from folder"},
        {"only/in/archive.scene", "null", "from entry"},
        {"only\\in\\archive.scene", "null", "from entry"},
        // An entry whose parse gives no root is read again from the disk.
        {"noroot.scene", "from disk after archive", "from disk after archive"},
        {"empty.scene", "null", "null"},
        {"missing.scene", "null", "null"},
        {"missing.gscene", "null", "null"},
        {"missing.bscene", "null", "null"},
    };
    SceneLoader packed;
    // The archive is declared before packed, so it outlives the pointer packed keeps.
    packed.setArchive(&archive);
    for (const auto& c : cases) {
        EXPECT_EQ(rootName(disk, c.file), c.fromDisk) << c.file;
        EXPECT_EQ(rootName(packed, c.file), c.withArchive) << c.file;
    }
}

// ---- writers -----------------------------------------------------------

TEST_F(SceneLoaderTest, WrittenScenesReadBack)
{
    const std::string text = root(
        "Name \"root\"\n"
        "ShadowCaster \"sun\"\n"
        "Shadows no\n"
        "ShadowColor 0.1 0.2 0.3 0.4\n"
        "Group {\nName \"group\"\nForceVisible yes\nPivotPosition 1 2 3\nEnable no\n"
        "Enable {\n" +
        constantEnvelope(1.0f) + "}\n" + lwKeyframer(lwChannel(0, 4.0f) + lwChannel(3, 0.5f)) +
        "Group {\nName \"inner\"\nKeyframer {\nTranslate {\nNumKeys 2\nKey 0 1 2 3\nKey 1 4 5 6\n}\n}\n}\n"
        "}\n"
        "DirectionalLight {\nName \"sun\"\nAmbient 0.1 0.2 0.3 1\nDiffuse 0.5 0.6 0.7 1\nSpecular 0.2 0.2 0.2 1\n"
        "Attenuation 1 0.5 0.25\n}\n"
        "SpotLight {\nName \"spot\"\nCutoff 30\nExponent 4\nLength 50\nAttenuation 2 0 0\n}\n"
        "PointLight {\nName \"point\"\nRadius 1 2 3\nSize 0.5\nColor 1 0 0 1\n}\n"
        "Camera {\nName \"eye\"\nFOV 60\nClipPlanes 0.5 500\nFovAmount {\n" +
        scenetest::rampEnvelope(0, 30, 1, 60) + "}\n}\n");
    auto first = parse(text);
    ASSERT_TRUE(first);
    // The text is written, parsed again and written again. Comparing the two writes checks that
    // writer and reader agree, while the first write may still differ from the source text, as the
    // dropped ShadowCaster line shows.
    std::string once = scenetest::written(*first);
    // The camera manager is emptied so the second parse starts from the same state as the first.
    CameraMgr::instance->clear();
    auto second = parse(once);
    ASSERT_TRUE(second) << once;
    std::string twice = scenetest::written(*second);
    EXPECT_EQ(once, twice);

    // Spot checks of what came back.
    SG::DefaultLighting* lighting = dynamic_cast<SG::DefaultLighting*>(second.get());
    ASSERT_NE(lighting, nullptr);
    ASSERT_NE(lighting->getShadowMap(), nullptr) << "\"Shadows no\" still makes the map";
    EXPECT_NE(once.find("Shadows no"), std::string::npos);
    // The caster line is written only once a render has found the caster.
    EXPECT_EQ(once.find("ShadowCaster"), std::string::npos);
    float r, g, b, a;
    // getColor fills its four arguments; b is the third ShadowColor value, 0.3.
    lighting->getShadowMap()->getColor(r, g, b, a);
    EXPECT_FLOAT_EQ(b, 0.3f);
    SG::Group* group = second->find("group");
    ASSERT_NE(group, nullptr);
    // No update has run, so the Enable envelope holding 1 has not been applied and the written
    // "Enable no" still stands.
    EXPECT_FALSE(group->isEnabled());
    EXPECT_TRUE(group->getForceVisible());
    EXPECT_EQ(group->pivot.z, 3.0f);
    EXPECT_NE(dynamic_cast<TrackKeyframer*>(second->find("inner")->getKeyframer()), nullptr);
    SG::DirectionalLight* sun = dynamic_cast<SG::DirectionalLight*>(second->find("sun"));
    ASSERT_NE(sun, nullptr);
    EXPECT_FLOAT_EQ(sun->diffuse[2], 0.7f);
    EXPECT_FLOAT_EQ(sun->attenuation[2], 0.25f);
    SG::SpotLight* spot = dynamic_cast<SG::SpotLight*>(second->find("spot"));
    ASSERT_NE(spot, nullptr);
    EXPECT_FLOAT_EQ(spot->cutoff, 30.0f);
    EXPECT_FLOAT_EQ(spot->exponent, 4.0f);
    EXPECT_FLOAT_EQ(spot->length, 50.0f);
    SG::PointLight* point = dynamic_cast<SG::PointLight*>(second->find("point"));
    ASSERT_NE(point, nullptr);
    EXPECT_FLOAT_EQ(point->radius[1], 2.0f);
    EXPECT_FLOAT_EQ(point->size, 0.5f);
    SG::Camera* eye = dynamic_cast<SG::Camera*>(second->find("eye"));
    ASSERT_NE(eye, nullptr);
    // The FOV is 60, the far plane is the second ClipPlanes value, 500, and the fovAmount envelope
    // survives the round trip.
    EXPECT_FLOAT_EQ(eye->getCamera()->fov, 60.0f);
    EXPECT_FLOAT_EQ(eye->getCamera()->farDistance, 500.0f);
    EXPECT_NE(eye->fovAmount, nullptr);
}

} // namespace
