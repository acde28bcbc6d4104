/*
 * Checks DataArchive against zip files built by the shared ZipWriter. It covers stored and
 * deflated entries, plain and encrypted, read into new[] buffers the caller frees. Names are
 * looked up with backslashes turned to slashes but case kept. Wrong passwords, damaged data and
 * forged sizes must fail one read without spoiling the others. Each test opens the Logger
 * singleton on a file in its own temp directory and reads the messages back.
 */
#include "core/DataArchive.h"

#include "core/Logger.h"

#include "zip/AliasedZip.h"
#include "support/TempDir.h"

#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The same password is given to the writer and to DataArchive::open.
const char* const PASSWORD = "kamor315";

struct ZipEntry {
    std::string name;
    std::string data;
    bool encrypted;
    bool deflated;
    bool timeCheck = false; // the encryption header checks the time, as when sizes follow the data
};

// Writes a zip archive; encrypted entries are enciphered by the shared
// writer and handed to the zip library raw.
std::string writeZip(const TempDir& dir, const std::string& file, const std::vector<ZipEntry>& entries)
{
    std::string path = dir.file(file);
    zipwriter::ZipWriter zip(path);
    EXPECT_TRUE(zip.isOpen());
    for (const ZipEntry& e : entries) {
        zipwriter::EntryOptions options;
        options.encrypted = e.encrypted;
        options.deflated = e.deflated;
        options.timeCheck = e.timeCheck;
        EXPECT_TRUE(zip.add(e.name, e.data, options, PASSWORD, "0123456789a")) << e.name;
    }
    EXPECT_TRUE(zip.close());
    return path;
}

// Zip header fields are little-endian, so the bytes are assembled lowest first. The char casts
// stop sign extension.
uint32_t le32(const std::string& bytes, std::size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at]))
        | static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8
        | static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16
        | static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

void putLe32(std::string& bytes, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// The first entry's data in the archive's bytes: offset and stored length.
void firstEntryData(const std::string& bytes, std::size_t& offset, std::size_t& length)
{
    // The first entry's local header starts at byte 0. Its name and extra-field lengths sit at
    // offsets 26 and 28, after a 30-byte fixed part, and its compressed size is at offset 18.
    std::size_t nameLength = static_cast<unsigned char>(bytes[26]) | static_cast<unsigned char>(bytes[27]) << 8;
    std::size_t extraLength = static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
    offset = 30 + nameLength + extraLength;
    length = le32(bytes, 18);
}

std::string text(std::size_t size)
{
    std::string s;
    for (std::size_t i = 0; s.size() < size; ++i)
        s += "line " + std::to_string(i) + "\tof the script ; a comment\n";
    s.resize(size);
    return s;
}

// Each test logs to a file of its own and reads it back.
class DataArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logPath = dir.file("application.log");
        // ASSERT in SetUp stops the test if the log cannot be opened.
        ASSERT_TRUE(Logger::instance->open(logPath));
    }
    // Closing the log here lets the next test open its own file.
    void TearDown() override { Logger::instance->close(); }

    std::string log() const { return readWholeFile(logPath); }

    // Reads an entry; the buffer is compared and freed here.
    bool read(DataArchive& archive, const std::string& name, std::string& out)
    {
        char* data = nullptr;
        std::size_t size = 12345;
        if (!archive.readFile(name, data, size)) {
            // A failed read must leave data null, so there is nothing to free.
            EXPECT_EQ(data, nullptr);
            return false;
        }
        EXPECT_NE(data, nullptr);
        out.assign(data, size);
        // On success the caller owns a buffer allocated with new[].
        delete[] data;
        return true;
    }

    TempDir dir;
    std::string logPath;
};

} // namespace

TEST_F(DataArchiveTest, ReadsPlainAndEncryptedEntries)
{
    // A large, highly compressible entry holds more than the whole archive file.
    const std::vector<ZipEntry> entries = {
        {"data/shader/demo.shader", text(3000), true, true},
        {"data/plain.txt", text(700), false, true},
        {"data/stored.txt", text(300), true, false},
        {"data/plainstored.txt", text(200), false, false},
        {"data/empty.txt", "", true, true},
        {"data/emptyplain.txt", "", false, false},
        {"data/zeros.raw", std::string(2 * 1024 * 1024, '\0'), true, true},
        {"data/timecheck.txt", text(800), true, true, true},
        {"data/timecheckstored.txt", text(80), true, false, true},
    };
    // The entries cover every mix of encryption and deflation, both kinds of empty entry, and
    // encrypted entries written with the time check.
    std::string path = writeZip(dir, "data.zip", entries);
    DataArchive archive;
    ASSERT_TRUE(archive.open(path, PASSWORD));
    for (const ZipEntry& e : entries) {
        SCOPED_TRACE(e.name);
        std::string got;
        ASSERT_TRUE(read(archive, e.name, got));
        EXPECT_EQ(got.size(), e.data.size());
        EXPECT_TRUE(got == e.data);
    }
    std::string got;
    // The backslash form of a name finds the same entry.
    ASSERT_TRUE(read(archive, "data\\shader\\demo.shader", got));
    EXPECT_EQ(got, entries[0].data);
    // The log records the name with forward slashes.
    EXPECT_NE(log().find("reading file from archive: data/shader/demo.shader\n"), std::string::npos);
}

TEST_F(DataArchiveTest, WrongPasswordRefusesEncryptedEntriesOnly)
{
    std::string path = writeZip(dir, "data.zip",
                                {{"deflated.txt", text(900), true, true},
                                 {"stored.txt", text(400), true, false},
                                 {"plain.txt", text(500), false, true}});
    // The wrong passwords are off by one character, shorter, and longer with the right one as a
    // prefix.
    const char* const wrong[] = {"kamor316", "k", "kamor315kamor315"};
    for (const char* password : wrong) {
        SCOPED_TRACE(password);
        DataArchive archive;
        // Open succeeds even with a wrong password, because the password only matters when an
        // encrypted entry is read.
        ASSERT_TRUE(archive.open(path, password));
        std::string got;
        EXPECT_FALSE(read(archive, "deflated.txt", got));
        EXPECT_FALSE(read(archive, "stored.txt", got));
        ASSERT_TRUE(read(archive, "plain.txt", got));
        EXPECT_EQ(got, text(500));
    }
}

TEST_F(DataArchiveTest, MissingAndCaseDifferingNamesAreNotFound)
{
    std::string path = writeZip(dir, "data.zip", {{"data/shader/demo.shader", "x", true, true}});
    DataArchive archive;
    std::string got;
    EXPECT_FALSE(read(archive, "data/shader/demo.shader", got)); // nothing open yet
    ASSERT_TRUE(archive.open(path, PASSWORD));
    EXPECT_FALSE(read(archive, "Data\\Shader\\demo.shader", got));
    EXPECT_FALSE(read(archive, "data/shader/missing.shader", got));
    std::string written = log();
    // The logged name shows that backslashes were mapped but case was kept, which is why the
    // lookup fails.
    EXPECT_NE(written.find("unable to read file from archive: Data/Shader/demo.shader\n"), std::string::npos);
    EXPECT_NE(written.find("unable to read file from archive: data/shader/missing.shader\n"), std::string::npos);
    // The archive stays usable.
    ASSERT_TRUE(read(archive, "data\\shader\\demo.shader", got));
    EXPECT_EQ(got, "x");
}

TEST_F(DataArchiveTest, DamagedEntryIsAFailedRead)
{
    struct Case {
        const char* what;
        bool encrypted;
        bool deflated;
    } const cases[] = {
        {"stored", false, false},
        {"stored, encrypted", true, false},
        {"deflated", false, true},
        {"deflated, encrypted", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = writeZip(dir, "damaged.zip", {{"a.txt", text(2000), c.encrypted, c.deflated},
                                                         {"b.txt", "intact", false, false}});
        std::string bytes = readWholeFile(path);
        std::size_t offset = 0;
        std::size_t length = 0;
        firstEntryData(bytes, offset, length);
        // Encrypted data begin with a 12-byte encryption header. The flipped byte sits in the
        // middle of what follows it, for example offset + 1000 for an unencrypted stored entry of
        // 2000 bytes.
        std::size_t header = c.encrypted ? 12 : 0;
        ASSERT_GT(length, header + 2);
        bytes[offset + header + (length - header) / 2] ^= 0x10;
        path = dir.write("damaged.zip", bytes);

        DataArchive archive;
        ASSERT_TRUE(archive.open(path, PASSWORD));
        std::string got;
        EXPECT_FALSE(read(archive, "a.txt", got));
        // The intact second entry still reads, so a failure affects only the damaged entry.
        ASSERT_TRUE(read(archive, "b.txt", got));
        EXPECT_EQ(got, "intact");
    }
}

TEST_F(DataArchiveTest, SizeClaimsBeyondTheArchiveAreFailedReads)
{
    // The sizes are rewritten in the local header and the central directory alike.
    struct Case {
        const char* what;
        bool deflated;
        std::size_t localField;
        std::size_t centralField;
    } const cases[] = {
        {"stored, uncompressed size", false, 22, 24},
        {"deflated, uncompressed size", true, 22, 24},
        {"stored, compressed size", false, 18, 20},
        {"deflated, compressed size", true, 18, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = writeZip(dir, "forged.zip", {{"a.txt", text(1000), true, c.deflated}});
        std::string bytes = readWholeFile(path);
        // Only the central directory record carries this signature. Its compressed and
        // uncompressed size fields sit 2 bytes further in than the local header's fields at 18 and
        // 22.
        std::size_t central = bytes.find("PK\x01\x02");
        ASSERT_NE(central, std::string::npos);
        // The forged size is far beyond the length of the file.
        putLe32(bytes, c.localField, 0x7ffffff0u);
        putLe32(bytes, central + c.centralField, 0x7ffffff0u);
        path = dir.write("forged.zip", bytes);

        DataArchive archive;
        ASSERT_TRUE(archive.open(path, PASSWORD));
        std::string got;
        EXPECT_FALSE(read(archive, "a.txt", got));
    }
}

TEST_F(DataArchiveTest, OpenNeedsAPathAPasswordAndAnArchive)
{
    std::string path = writeZip(dir, "plain.zip", {{"a.txt", "a", false, false}});
    std::string notZip = dir.write("notzip.zip", text(500));
    DataArchive archive;
    // An empty password, an empty path, a file that is not a zip and a missing file each fail.
    // None of them writes to the log.
    EXPECT_FALSE(archive.open(path, ""));
    EXPECT_FALSE(archive.open("", PASSWORD));
    EXPECT_FALSE(archive.open(notZip, PASSWORD));
    EXPECT_FALSE(archive.open(dir.file("missing.zip"), PASSWORD));
    std::string got;
    EXPECT_FALSE(read(archive, "a.txt", got));
    EXPECT_EQ(log(), "");
}

TEST_F(DataArchiveTest, OpenOnAnOpenArchiveClosesItFirst)
{
    std::string first = writeZip(dir, "first.zip", {{"first.txt", "1", true, true}});
    std::string second = writeZip(dir, "second.zip", {{"second.txt", "2", true, true}});
    {
        DataArchive archive;
        ASSERT_TRUE(archive.open(first, PASSWORD));
        ASSERT_TRUE(archive.open(second, PASSWORD));
        std::string got;
        EXPECT_FALSE(read(archive, "first.txt", got));
        ASSERT_TRUE(read(archive, "second.txt", got));
        EXPECT_EQ(got, "2");
    }
    // A second open logs the close of the first archive, and the destructor logs the final close.
    EXPECT_EQ(log(), "Opening archive " + first + "\nClosed archive\nOpening archive " + second +
                         "\nunable to read file from archive: first.txt\n"
                         "reading file from archive: second.txt\nClosed archive\n");
    // The password must never appear in the log.
    EXPECT_EQ(log().find(PASSWORD), std::string::npos);
}

TEST_F(DataArchiveTest, EveryEntryIsFoundByItsName)
{
    // Many entries, each found by its name as a walk of the directory finds it.
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 2000; ++i)
        entries.push_back({"data/e" + std::to_string(i) + ".txt", "entry " + std::to_string(i), i % 2 == 0, i % 3 == 0});
    // Of two entries of one name, the first.
    entries.push_back({"data/twice.txt", "first", true, true});
    entries.push_back({"data/twice.txt", "second", true, true});
    std::string path = writeZip(dir, "many.zip", entries);
    DataArchive archive;
    ASSERT_TRUE(archive.open(path, PASSWORD));
    for (int i = 0; i < 2000; i += 13) {
        std::string got;
        ASSERT_TRUE(read(archive, "data\\e" + std::to_string(i) + ".txt", got)) << i;
        EXPECT_EQ(got, "entry " + std::to_string(i));
    }
    std::string got;
    ASSERT_TRUE(read(archive, "data/twice.txt", got));
    // Of two entries with the same name, the first one wins.
    EXPECT_EQ(got, "first");
    EXPECT_FALSE(read(archive, "DATA/e1.txt", got));
    EXPECT_FALSE(read(archive, "data/e2000.txt", got));
    // Entries are told apart by where their data lie.
    DataArchive::Entry first;
    DataArchive::Entry second;
    ASSERT_TRUE(archive.findEntry("data/e0.txt", first));
    ASSERT_TRUE(archive.findEntry("data\\e1.txt", second));
    EXPECT_NE(first.dataOffset, second.dataOffset);
    EXPECT_EQ(first.archive, second.archive);
    // size is the unpacked length, and "entry 0" has 7 bytes.
    EXPECT_EQ(first.size, 7u);
    EXPECT_FALSE(archive.findEntry("data/E0.txt", first));
    archive.close();
    // After close, lookups fail.
    EXPECT_FALSE(archive.findEntry("data/e0.txt", first));
}

TEST_F(DataArchiveTest, NamesThatShareOneEntrysDataAreOneEntry)
{
    std::string body(100000, 'b');
    // All three names are written to point at a single copy of the data.
    writeAliasedZip(dir.file("aliased.zip"), body, {"one.txt", "two.txt", "ten.txt"});
    DataArchive archive;
    ASSERT_TRUE(archive.open(dir.file("aliased.zip"), PASSWORD));
    DataArchive::Entry entries[3];
    const char* names[] = {"one.txt", "two.txt", "ten.txt"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(archive.findEntry(names[i], entries[i]));
        // All three names give the same data offset and sizes, so they are one entry.
        EXPECT_EQ(entries[i].dataOffset, entries[0].dataOffset);
        EXPECT_EQ(entries[i].storedSize, body.size());
        EXPECT_EQ(entries[i].size, body.size());
        std::string got;
        ASSERT_TRUE(read(archive, names[i], got));
        EXPECT_EQ(got, body);
    }
}
