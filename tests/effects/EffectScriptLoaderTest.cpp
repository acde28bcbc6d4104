/*
 * Tests how EffectScriptLoader turns script text into effects in the global EffectMgr's pending
 * list, covering block heads, includes, archive lookup, the progress callback and the log lines of
 * refused or stopped scripts. Each block head is matched on its keyword against the loaders the
 * fixture registers: FakeEffectLoader throws on unknown keys, StopLoader gives the block up and
 * NullLoader has no create. The fixture clears the manager and the FakeEffect call record before
 * and after every test, and names() reads the pending list back in order. Log checks open the
 * global Logger on a temporary file, close it, then search the whole text.
 */
#include "effects/EffectScriptLoader.h"

#include "core/DataArchive.h"
#include "core/IncludeBudget.h"
#include "core/Logger.h"
#include "effects/EffectMgr.h"
#include "effects/ImageEffect.h"

#include "FakeEffect.h"
#include "scripts/IncludeFanOut.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The log line of an include that the budget refused.
const std::regex includeRefused(R"(Effect script include "[^"]+" at [^ ]+ line [0-9]+ refused: (the load would read|the including script would read this script again for) [0-9]+ bytes)");

// "Stop {" blocks: the common keys; any other line gives the block up.
class StopLoader : public EffectLoader {
public:
    // Registers the keyword "Stop", so only heads whose first word is Stop reach this loader.
    StopLoader() : EffectLoader("Stop") {}
    Effect* create() override { return new FakeEffect; }
    // Passes the base result on unchanged, so any line the common keys do not take makes the block
    // give up instead of throwing; the give-up test's Bogus line relies on this.
    bool onToken(const std::string& line, std::istream& in, Effect* effect) override
    {
        return EffectLoader::onToken(line, in, effect);
    }
};

// A loader whose create fails.
class NullLoader : public EffectLoader {
public:
    // Keeps the base create; the give-up test shows that a "Null {" head then makes parse return
    // false and adds nothing.
    NullLoader() : EffectLoader("Null") {}
};

// Reset in SetUp and bumped by countProgress, the callback handed to load in the progress test.
int progressCalls = 0;
void countProgress()
{
    ++progressCalls;
}

// Writes a zip of plain entries.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // ASSERT_ macros in a void helper return only from writeZip, not from the calling test, so a
    // failed zip shows up later as a failed archive open.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        // Entries are deflated at level 6 with no password and no extra fields; the size cast to
        // unsigned limits an entry to what an unsigned holds.
        ASSERT_EQ(zipOpenNewFileInZip64(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        6, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// Builds a five-line block, for example block("a") is "Fake {", Name "a", Start 1, End 2, "}"; the
// log tests count script lines with this.
std::string block(const std::string& name, const std::string& kind = "Fake")
{
    return kind + " {\n\tName \"" + name + "\"\n\tStart 1\n\tEnd 2\n}\n";
}

class EffectScriptLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager and the call record are global, so both are cleared here to keep one test's
        // effects and calls out of the next.
        EffectMgr::instance->clear();
        takeCalls();
        progressCalls = 0;
        // Three loaders are registered on every fixture, in this order; tests that need more add
        // them themselves.
        loader.addLoader(new FakeEffectLoader);
        loader.addLoader(new StopLoader);
        loader.addLoader(new NullLoader);
    }
    void TearDown() override
    {
        EffectMgr::instance->clear();
        takeCalls();
    }

    // The names of the effects in the timeline, in their order.
    static std::string names()
    {
        std::string text;
        // Walks the pending list and casts each node value to Effect*, joining the names with
        // single blanks, so duplicates show twice.
        for (ListNode* node = EffectMgr::instance->getPending().first; node; node = node->next)
            text += (text.empty() ? "" : " ") + static_cast<Effect*>(node->value)->getName();
        return text;
    }

    // Parses from a string stream, with no file name and no progress callback.
    bool parse(const std::string& script)
    {
        std::istringstream in(script);
        return loader.parse(in);
    }

    TempDir dir;
    EffectScriptLoader loader;
};

} // namespace

TEST(EffectScriptLoaderKeyword, IsTheWordBeforeTheFirstBlankOfABlockHead)
{
    // Per the cases, a line with no brace gives an empty keyword, a brace with no blank before it
    // gives the whole line, and otherwise the word before the first blank wins, even when the
    // brace sits inside a quoted value.
    const struct {
        const char* line;
        const char* keyword;
    } cases[] = {
        {"Glow {", "Glow"},
        {"Glow", ""},
        {"Glow{", "Glow{"},
        {"Scene    {", "Scene"},
        {"{", "{"},
        {"Name \"a { b\"", "Name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectScriptLoader::keywordOf(c.line), c.keyword) << c.line;
}

TEST_F(EffectScriptLoaderTest, KnownBlocksBecomeEffectsAndTheRestIsSkipped)
{
    // The unknown head, the bare "Fake" and "Fake{" each give no effect, the indented head with
    // extra blanks is still a Fake block whose Speed key FakeEffectLoader takes, and the repeated
    // name "a" is kept twice.
    EXPECT_TRUE(parse(block("a") + "Unknown {\n\tName \"skipped\"\n}\n" + "Fake\nFake{\n"
                      + "   Fake    {\n\tName \"b\"\n\tSpeed 3\n}\n" + block("a")));
    EXPECT_EQ(names(), "a b a");
    // A block cut short by the end of the file stays.
    EXPECT_TRUE(parse("Fake {\n\tName \"cut\"\n"));
    EXPECT_EQ(names(), "a b a cut");
}

TEST_F(EffectScriptLoaderTest, AGivenUpBlockStopsTheScriptAndKeepsWhatCameBefore)
{
    // Name has already set "half" when Bogus stops the block, so the call record shows the
    // half-read effect destroyed ("d") but never released ("x"), and the block after it is never
    // read.
    EXPECT_FALSE(parse(block("a") + "Stop {\n\tName \"half\"\n\tBogus 1\n}\n" + block("never")));
    EXPECT_EQ(names(), "a");
    EXPECT_EQ(takeCalls(), "dhalf"); // deleted without release

    // A failed create also stops the script, and the block after it stays unread.
    EXPECT_FALSE(parse("Null {\n}\n" + block("never")));
    EXPECT_EQ(names(), "a");
}

TEST_F(EffectScriptLoaderTest, AThrowingLoaderPassesItsErrorOnAndTheEffectsBeforeStay)
{
    // The Wobble line throws from FakeEffectLoader::onToken; load lets the exception out as it is,
    // and the message shows the line with its leading tab gone.
    std::string path = dir.write("throws.effect", block("a") + "Fake {\n\tWobble 1\n}\n");
    try {
        loader.load(path, nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "FakeEffect unknown token: Wobble 1");
    }
    EXPECT_EQ(names(), "a");
}

TEST_F(EffectScriptLoaderTest, ProgressCountsTheTopLevelLinesOnly)
{
    dir.write("inc.effect", block("i") + "; one\n; two\n");
    // Top-level lines here are the comment, a blank, the five block lines, the Include line and
    // "Fake"; the included file adds a block and two comments.
    std::string top = "; comment\n\n" + block("a") + "Include \"" + dir.file("inc.effect") + "\"\nFake\n";
    std::string path = dir.write("top.effect", top);
    EXPECT_TRUE(loader.load(path, countProgress));
    EXPECT_EQ(names(), "a i");
    // The comment line, the block head and the bare word; not the blank
    // line, the block's own lines, the include line or the included lines.
    EXPECT_EQ(progressCalls, 3);
}

// c is nested inside b, which is nested inside a, so the order "a b c a2" shows each include read
// in place before the including script goes on.
TEST_F(EffectScriptLoaderTest, IncludesNestAndAMissingIncludeStopsTheLoad)
{
    dir.write("c.effect", block("c"));
    dir.write("b.effect", block("b") + "Include \"" + dir.file("c.effect") + "\"\n");
    std::string path = dir.write("a.effect", block("a") + "Include \"" + dir.file("b.effect") + "\"\n" + block("a2"));
    EXPECT_TRUE(loader.load(path, nullptr));
    EXPECT_EQ(names(), "a b c a2");

    EffectMgr::instance->clear();
    // A missing include makes load return false; "m" read before it stays and "never" after it is
    // not read.
    path = dir.write("m.effect", block("m") + "Include \"" + dir.file("none.effect") + "\"\n" + block("never"));
    EXPECT_FALSE(loader.load(path, nullptr));
    EXPECT_EQ(names(), "m");
    // A missing top-level file gives false rather than an exception.
    EXPECT_FALSE(loader.load(dir.file("absent.effect"), nullptr));
}

TEST_F(EffectScriptLoaderTest, IncludeLoopsAndDeepNestingAreScriptErrors)
{
    std::string self = dir.file("self.effect");
    dir.write("self.effect", block("s") + "Include \"" + self + "\"\n");
    // A script that includes itself throws instead of recursing.
    EXPECT_THROW(loader.load(self, nullptr), std::runtime_error);

    EffectMgr::instance->clear();
    std::string x = dir.file("x.effect");
    std::string y = dir.file("y.effect");
    dir.write("x.effect", "Include \"" + y + "\"\n");
    dir.write("y.effect", "Include \"" + x + "\"\n");
    try {
        loader.load(x, nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The message names x, the script that would be opened a second time, with its path
        // spelled as in the Include line.
        EXPECT_EQ(std::string(error.what()), "PARSE ERROR! Effect script includes itself: " + x);
    }

    // A chain of distinct files one longer than the limit.
    const int files = EffectScriptLoader::MAX_INCLUDE_DEPTH + 2;
    for (int i = 0; i < files; ++i) {
        std::string next = i + 1 < files ? "Include \"" + dir.file("d" + std::to_string(i + 1) + ".effect") + "\"\n" : "";
        dir.write("d" + std::to_string(i) + ".effect", next);
    }
    EXPECT_THROW(loader.load(dir.file("d0.effect"), nullptr), std::runtime_error);
    // Up to the limit is fine.
    EXPECT_TRUE(loader.load(dir.file("d2.effect"), nullptr));
}

TEST_F(EffectScriptLoaderTest, IncludesThatFanOutStopAtWhatOneScriptMayReadAgain)
{
    std::string logPath = dir.file("application.log");
    ASSERT_TRUE(Logger::instance->open(logPath));
    // Writing a placeholder makes the sub folder exist under the temporary directory before any
    // case writes its scripts.
    dir.write("sub/placeholder", "");
    DataArchive archive;
    std::map<std::string, int> leavesOf;
    // Each case builds a set of scripts whose includes fan out; every case must end in the re-read
    // exception, and the effects read up to that point are counted.
    for (const IncludeFanOut& c : IncludeFanOut::cases(dir.path() + "/", "effect")) {
        SCOPED_TRACE(c.what);
        EffectMgr::instance->clear();
        std::vector<std::pair<std::string, std::string>> scripts = c.scripts(block("leaf"));
        if (c.fromArchive) {
            // Archive cases pack all scripts into one zip and point the loader at it, so the top
            // script is then named by its entry name instead of its disk path.
            writeZip(dir.file("fan.zip"), scripts);
            ASSERT_TRUE(archive.open(dir.file("fan.zip"), "password"));
            loader.setArchive(&archive);
        } else {
            for (const auto& script : scripts)
                dir.write(script.first, script.second);
        }
        try {
            loader.load(c.fromArchive ? "fan0.effect" : dir.file("fan0.effect"), nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).find("PARSE ERROR! Effect script includes read one script again too often: "),
                      0u)
                << error.what();
        }
        // Read in full, two lines would give 32,768 leaves, three 14 million;
        // what was read before the stop stays.
        int leaves = EffectMgr::instance->getPending().count;
        leavesOf[c.what] = leaves;
        EXPECT_GT(leaves, 0);
        // The count must stay under the budget's ALLOWANCE divided by the fan-out padding, so the
        // stop comes long before a full read.
        EXPECT_LT(leaves, int(IncludeBudget::ALLOWANCE / IncludeFanOut::PADDING));
    }
    // One file is one file however its name is spelled: it holds its bytes once.
    EXPECT_EQ(leavesOf["one file spelled three ways"], leavesOf["three lines"]);
    loader.setArchive(nullptr);
    Logger::instance->close();
    std::string text = readWholeFile(logPath);
    // The regex accepts either refusal reason, a load-wide total or one script read again,
    // followed by a byte count.
    EXPECT_TRUE(std::regex_search(text, includeRefused)) << text.substr(0, 2000);
}

TEST_F(EffectScriptLoaderTest, IncludesOfWhatHoldsNoScriptAreRefused)
{
    std::string logPath = dir.file("application.log");
    ASSERT_TRUE(Logger::instance->open(logPath));
    std::string pipe = dir.file("pipe.effect");
    // A named pipe; the test needs mkfifo to succeed, so it runs only where POSIX FIFOs exist.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Writing a file inside folder.effect creates that folder, and the substr cuts the returned
    // path back to the folder itself.
    std::string folder = dir.write("folder.effect/placeholder", "").substr(0, dir.file("folder.effect").size());
    const std::string devices[] = {"/dev/zero", "/dev/urandom", pipe, folder};
    for (const std::string& device : devices) {
        SCOPED_TRACE(device);
        std::string top = dir.write("top.effect", block("before") + "Include \"" + device + "\"\n" + block("after"));
        EXPECT_FALSE(loader.load(top, nullptr));
        // The script stops at the include; what was read before it stays.
        EXPECT_EQ(EffectMgr::instance->getPending().count, 1);
        EffectMgr::instance->clear();
    }
    Logger::instance->close();
    std::string text = readWholeFile(logPath);
    for (const std::string& device : devices)
        EXPECT_NE(text.find("Effect script include \"" + device + "\" at " + dir.file("top.effect")
                            + " line 6 refused: not a plain file"),
                  std::string::npos)
            << text;

    // A line without end is an error, not a string as long as the file.
    std::string top = dir.write("long.effect", std::string(70000, 'x'));
    try {
        loader.load(top, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "PARSE ERROR! Script line longer than 65536 characters: " + std::string(40, 'x'));
    }
}

TEST_F(EffectScriptLoaderTest, AScriptIncludedAgainIsReadAgain)
{
    // Included three times here and once by each of two others.
    std::string common = dir.write("common.effect", block("c"));
    // Through top, common is reached directly three times and through a and b once each, five
    // reads in all.
    std::string a = dir.write("a.effect", "Include \"" + common + "\"\n");
    std::string b = dir.write("b.effect", "Include \"" + dir.file("COMMON.effect") + "\"\n");
    std::string top = dir.write("top.effect", "Include \"" + common + "\"\nInclude \"" + a + "\"\nInclude \"" + common
                                                  + "\"\nInclude \"" + b + "\"\nInclude \"" + dir.file("./common.effect")
                                                  + "\"\n");
    // A small script included two hundred times, one of 100 bytes a thousand times.
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "Include \"" + common + "\"\n";
    std::string hundredBytes = block("c");
    // block("c") is 35 characters, so 63 dashes between ";" and the newline make exactly 100
    // bytes.
    hundredBytes += ";" + std::string(98 - hundredBytes.size(), '-') + "\n";
    std::string small = dir.write("small.effect", hundredBytes);
    std::string often;
    for (int i = 0; i < 1000; ++i)
        often += "Include \"" + small + "\"\n";
    // 256 scripts, each including one 64 KiB library.
    std::string library;
    int libraryBlocks = 0;
    // Appends numbered blocks until the library holds at least 64 KiB, and libraryBlocks keeps the
    // count of blocks for the expected total.
    for (; library.size() < 64 * 1024; ++libraryBlocks)
        library += block("l" + std::to_string(libraryBlocks));
    std::string libraryFile = dir.write("library.effect", library);
    std::string scripts;
    for (int i = 0; i < 256; ++i)
        scripts += "Include \"" + dir.write("s" + std::to_string(i) + ".effect", "Include \"" + libraryFile + "\"\n")
                   + "\"\n";
    const struct {
        std::string file;
        int commons;
    } cases[] = {{top, 5},
                 {dir.write("many.effect", many), 200},
                 {dir.write("often.effect", often), 1000},
                 {dir.write("scripts.effect", scripts), 256 * libraryBlocks}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EffectMgr::instance->clear();
        // The same loader twice: each load has its own count of what it read.
        for (int load = 1; load <= 2; ++load) {
            EXPECT_TRUE(loader.load(c.file, nullptr));
            EXPECT_EQ(EffectMgr::instance->getPending().count, load * c.commons);
        }
    }
}

TEST_F(EffectScriptLoaderTest, TheArchiveIsReadBeforeTheDisk)
{
    std::string zipPath = dir.file("data.zip");
    // Script names use backslashes while the zip entries use slashes, and the include inside
    // demo.effect is found in the archive the same way.
    writeZip(zipPath, {{"data/effect/demo.effect", block("packed") + "Include \"data\\effect\\inc.effect\"\n"},
                       {"data/effect/inc.effect", block("packedInc")},
                       {"data/effect/broken.effect", block("first") + "Stop {\n\tBogus\n}\n"}});
    DataArchive archive;
    ASSERT_TRUE(archive.open(zipPath, "password"));
    loader.setArchive(&archive);

    // The archive copy wins over a disk copy of the same name; its include
    // comes from the archive too.
    EXPECT_TRUE(loader.load("data\\effect\\demo.effect", nullptr));
    EXPECT_EQ(names(), "packed packedInc");

    // Missing in the archive: from disk.
    EffectMgr::instance->clear();
    // A disk path is not an entry of the archive, so this block comes from the file just written.
    EXPECT_TRUE(loader.load(dir.write("disk.effect", block("disk")), nullptr));
    EXPECT_EQ(names(), "disk");
}

TEST_F(EffectScriptLoaderTest, ADiskReadAfterAFailedArchiveReadAddsNoEffectTwice)
{
    // The same script name in the archive (failing partway) and on disk.
    std::string name = "tmp/" + dir.path().substr(dir.path().rfind('/') + 1) + "/broken.effect";
    dir.write("broken.effect", block("first") + block("second"));
    std::string zipPath = dir.file("data.zip");
    writeZip(zipPath, {{name, block("first") + "Stop {\n\tBogus\n}\n"}});
    DataArchive archive;
    ASSERT_TRUE(archive.open(zipPath, "password"));
    loader.setArchive(&archive);

    // The archive copy stops at its Stop block after "first"; the result holds "first" once, so
    // the effects from the partial archive read are removed before the disk copy is read.
    EXPECT_TRUE(loader.load(name, nullptr));
    EXPECT_EQ(names(), "first second");

    // Without a disk copy the archive's partial read stays.
    EffectMgr::instance->clear();
    writeZip(zipPath, {{"only.effect", block("first") + "Stop {\n\tBogus\n}\n"}});
    // Reopens the same DataArchive object on a rewritten zip that has only this entry.
    ASSERT_TRUE(archive.open(zipPath, "password"));
    EXPECT_FALSE(loader.load("only.effect", nullptr));
    EXPECT_EQ(names(), "first");
}

// A block that gives up stops the script, as before, and the log says where:
// file, line number and the line as read (an indented comment-only line
// reads as an empty line, which no Image key matches).
TEST_F(EffectScriptLoaderTest, AStoppedScriptLogsTheLineThatStoppedIt)
{
    // Image blocks are needed for the commented case; the fixture registers no Image loader.
    loader.addLoader(new ImageEffectLoader);
    std::string logPath = dir.file("application.log");
    ASSERT_TRUE(Logger::instance->open(logPath));
    const std::string commented = block("a") + "\n" + "Image {\n\tName \"pic\"\n\t\t; the picture\n}\n" + block("never");
    const std::string bogus = block("a") + "Stop {\n\tName \"half\"\n\tBogus\t1 ; no such key\n}\n" + block("never");
    std::string zipPath = dir.file("data.zip");
    writeZip(zipPath, {{"packed.effect", bogus}});
    DataArchive archive;
    ASSERT_TRUE(archive.open(zipPath, "password"));

    const struct {
        std::string name;
        DataArchive* archive;
        const char* logLine;
    } cases[] = {
        {dir.write("commented.effect", commented), nullptr, " stopped at line 9: \n"},
        {dir.write("bogus.effect", bogus), nullptr, " stopped at line 8: Bogus 1 \n"},
        {"packed.effect", &archive, " stopped at line 8: Bogus 1 \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectMgr::instance->clear();
        takeCalls();
        loader.setArchive(c.archive);
        EXPECT_FALSE(loader.load(c.name, nullptr));
        EXPECT_EQ(names(), "a");
    }
    Logger::instance->close();
    std::string text = readWholeFile(logPath);
    for (const auto& c : cases)
        EXPECT_NE(text.find("Effect script " + c.name + c.logLine), std::string::npos) << c.name << "\n" << text;
}

// Counts and steps whose kinds draw nothing, or less, for them go on with the
// script; a grid too large to draw is clamped at init with a log line.
TEST_F(EffectScriptLoaderTest, OddCountsAndStepsLeaveTheScriptReading)
{
    std::string logPath = dir.file("application.log");
    ASSERT_TRUE(Logger::instance->open(logPath));
    // Every block is read and "after" follows them, so none of these counts or steps gives a block
    // up.
    EXPECT_TRUE(parse("Diffusion {\n\tName \"none\"\n\tResolution 0\n}\nDiffusion {\n\tName \"fine\"\n\tResolution 5000\n}\n"
                      "Blocks {\n\tName \"dust\"\n\tRows 1000\n\tCols 1000\n}\nBlocks {\n\tName \"void\"\n\tRows -1\n}\n"
                      "SplineBrush {\n\tName \"still\"\n\tPathIncrTime 0\n}\n" + block("after")));
    EXPECT_EQ(names(), "none fine dust void still after");
    // Clamping happens at init, which is why the clamp log lines can only be checked after
    // initAll.
    EffectMgr::instance->initAll();
    Logger::instance->close();
    std::string text = readWholeFile(logPath);
    EXPECT_NE(text.find("ERROR! DiffusionEffect \"fine\" resolution 5000 clamped to 256"), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR! BlocksEffect \"dust\" 1000x1000 tiles clamped to 256x256"), std::string::npos) << text;
    // Zero and negative sizes are skipped quietly: their names never appear in the log.
    EXPECT_EQ(text.find("\"none\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"void\""), std::string::npos) << text;
}
