/*
 * Checks the packed sample show against the unpacked one. SetUp lists the zip's entries with the
 * zip library and reads the keys of the unpacked setup file. The tests then compare entry names,
 * read contents back through the engine's DataArchive with the right and with wrong passwords, and
 * check what the archive folder holds. SetUp fails the test when the zip is missing or lists no
 * entries, so every test works on a non-empty listing.
 */
#include "ShowFolders.h"

#include "core/ArchivePassword.h"
#include "core/DataArchive.h"
#include "core/ScriptReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One stored entry: its name and whether bit 0 of its general-purpose flag, the zip encryption
// bit, is set.
struct ZipListing {
    std::string name;
    bool encrypted;
};

// The archive's entries in the order stored, read with the zip library.
std::vector<ZipListing> listZip(const std::string& path)
{
    std::vector<ZipListing> entries;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        return entries;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        // Zeroed, and given one byte less than its size, so the name stays terminated even at full
        // length.
        char name[512] = {};
        // A failing entry ends the listing early; the entries read before it are still returned.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        entries.push_back({name, (info.flag & 1) != 0});
    }
    unzClose(zip);
    return entries;
}

// The keys of a setup file as the demo reads them.
std::map<std::string, std::string> readSetup(const std::string& path)
{
    // Each key keeps its trailing space, and the map is indexed by that same string, e.g.
    // setup["Music "].
    static const char* const KEYS[] = {"Title ", "Credits ", "Music ", "Archive "};
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    while (in) {
        std::string line = ScriptReader::readLine(in);
        for (const char* key : KEYS)
            if (ScriptReader::contains(line, key)) {
                // Only the first matching key of a line is taken; a later line with the same key
                // overwrites the value.
                values[key] = ScriptReader::quoted(line);
                break;
            }
    }
    return values;
}

bool readEntry(DataArchive& archive, const std::string& name, std::string& out)
{
    char* data = nullptr;
    std::size_t size = 0;
    // On failure out is left untouched and nothing is freed.
    if (!archive.readFile(name, data, size))
        return false;
    out.assign(data, size);
    // The buffer readFile filled is released with delete[] once it has been copied into out.
    delete[] data;
    return true;
}

class ShowArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zipPath = archiveShowFolder() + "/demo.zip";
        ASSERT_TRUE(fs::exists(zipPath)) << zipPath << " is missing: build the show target first";
        entries = listZip(zipPath);
        ASSERT_FALSE(entries.empty());
        setup = readSetup(showFolder() + "/setup.ini");
    }

    std::string zipPath;
    std::vector<ZipListing> entries;
    std::map<std::string, std::string> setup;
};

} // namespace

TEST_F(ShowArchiveTest, HoldsTheWholeDataFolderEncrypted)
{
    // Every file of data/, the loading picture and the music, nothing else.
    std::set<std::string> expected = {"demo_loading.jpg", setup["Music "]};
    // Entry names are relative to the show folder with '/' separators, e.g. data/art/plasma.tga,
    // matching how the zip stores them.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(showFolder() + "/data"))
        if (e.is_regular_file())
            expected.insert(e.path().lexically_relative(showFolder()).generic_string());
    std::set<std::string> names;
    for (const ZipListing& e : entries) {
        EXPECT_TRUE(e.encrypted) << e.name;
        // insert returns false in second for a name already seen, which catches duplicate entries.
        EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
    }
    EXPECT_EQ(names, expected);
    // Listed by name so that a missing asset is reported individually, even when the set
    // comparison above already fails.
    for (const char* needed : {"data/shader/demo.shader", "data/fnt/font.png", "data/art/plasma.tga",
             "data/art/flare.png", "data/art/tiles.tga", "demo_loading.jpg", "data/music.wav"})
        EXPECT_EQ(names.count(needed), 1u) << needed;
    // The effect file is demanded only when the show folder has one.
    if (fs::exists(showFolder() + "/data/effect/demo.effect")) {
        EXPECT_EQ(names.count("data/effect/demo.effect"), 1u);
    }
}

TEST_F(ShowArchiveTest, EveryEntryReadsBackAsTheFileOnDisk)
{
    DataArchive archive;
    ASSERT_TRUE(archive.open(zipPath, archivePassword()));
    for (const ZipListing& e : entries) {
        SCOPED_TRACE(e.name);
        std::string got;
        ASSERT_TRUE(readEntry(archive, e.name, got));
        std::string onDisk = readWholeFile(showFolder() + "/" + e.name);
        // Sizes are compared first to give a readable failure; the content check uses EXPECT_TRUE
        // so whole files are not printed.
        EXPECT_EQ(got.size(), onDisk.size());
        EXPECT_TRUE(got == onDisk);
    }
    // The names the scripts use, with '\', find the same entries.
    std::string got;
    // The backslash path, written as the scripts write it, must reach the same entry as its '/'
    // name.
    EXPECT_TRUE(readEntry(archive, "data\\shader\\demo.shader", got));
}

TEST_F(ShowArchiveTest, AWrongPasswordIsRefused)
{
    const std::string right = archivePassword();
    // Three wrong passwords: one extra character, the reversal, and "a"; a candidate equal to the
    // right one, such as a palindrome's reversal, is skipped.
    for (const std::string& wrong : {right + "x", std::string(right.rbegin(), right.rend()), std::string("a")}) {
        if (wrong == right)
            continue;
        DataArchive archive;
        // open succeeds with any password; refusal only shows when an entry is read.
        ASSERT_TRUE(archive.open(zipPath, wrong));
        for (const ZipListing& e : entries) {
            std::string got;
            EXPECT_FALSE(readEntry(archive, e.name, got)) << e.name << " read with a wrong password";
        }
    }
}

TEST_F(ShowArchiveTest, TheArchiveFolderHoldsOnlyTheSetupTheArchiveAndTheVideo)
{
    // The Stream effect reads its video from disk, so it lies beside the archive.
    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(archiveShowFolder()))
        if (e.is_regular_file())
            files.insert(e.path().lexically_relative(archiveShowFolder()).generic_string());
    // Exactly these three files, searched recursively; any other file in the folder fails the
    // test.
    EXPECT_EQ(files, (std::set<std::string>{"demo.zip", "setup.ini", "data/video/demo.avi"}));
    EXPECT_TRUE(readWholeFile(archiveShowFolder() + "/data/video/demo.avi")
        == readWholeFile(showFolder() + "/data/video/demo.avi"));

    std::map<std::string, std::string> packed = readSetup(archiveShowFolder() + "/setup.ini");
    // The packed setup names the archive while the unpacked one has no Archive key; the other
    // three keys must be non-empty and the same in both.
    EXPECT_EQ(packed["Archive "], "demo.zip");
    for (const char* key : {"Title ", "Credits ", "Music "}) {
        EXPECT_FALSE(setup[key].empty()) << key;
        EXPECT_EQ(packed[key], setup[key]) << key;
    }
    EXPECT_TRUE(setup["Archive "].empty());

    // The password is in neither file.
    const std::string password = archivePassword();
    // The password must not appear as plain bytes in either the zip or the packed setup file.
    EXPECT_EQ(readWholeFile(zipPath).find(password), std::string::npos);
    EXPECT_EQ(readWholeFile(archiveShowFolder() + "/setup.ini").find(password), std::string::npos);
}
