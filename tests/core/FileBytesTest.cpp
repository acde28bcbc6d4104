/*
 * Checks that FileBytes loads whole files into memory, either from an entry of an encrypted,
 * deflated zip or from a disk file, and that MemoryBuffer serves such bytes to an std::istream.
 * SetUp writes the zip into a temporary folder, opens it, then writes disk files beside it. The
 * archive's "both.txt" and the disk's "Both.txt" hold different text, so each expected string
 * shows which source a read used. A failed read must leave the object empty, never holding an
 * earlier file's bytes.
 */
#include "core/FileBytes.h"

#include "core/DataArchive.h"
#include "core/MemoryBuffer.h"

#include "support/TempDir.h"

#include "zip/ZipWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <istream>
#include <string>

namespace {

const char* const PASSWORD = "kamor315";

std::string text(const FileBytes& bytes)
{
    return std::string(bytes.data(), bytes.size());
}

class FileBytesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string path = dir.file("data.zip");
        zipwriter::ZipWriter zip(path);
        zipwriter::EntryOptions options;
        options.encrypted = true;
        options.deflated = true;
        ASSERT_TRUE(zip.add("data/art/both.txt", "from the archive", options, PASSWORD, "0123456789a"));
        ASSERT_TRUE(zip.close());
        ASSERT_TRUE(archive.open(path, PASSWORD));
        // The name differs from the archive entry only in the case of one letter.
        dir.write("data/art/Both.txt", "from the disk");
        dir.write("data/art/disk.txt", std::string("a\0b", 3));
        dir.write("data/art/empty.txt", "");
    }

    // Only the part after the folder may hold '\' or odd case, so the temporary folder's own path
    // is never rewritten.
    std::string onDisk(const std::string& name) const { return dir.path() + "/" + name; }

    TempDir dir;
    DataArchive archive;
};

TEST_F(FileBytesTest, ReadsTheArchiveEntryElseTheDiskFile)
{
    FileBytes bytes;
    // The entry is stored with '/', so the lookup accepts '\' as a separator.
    EXPECT_TRUE(bytes.readEntry(&archive, "data\\art\\both.txt"));
    EXPECT_EQ(text(bytes), "from the archive");

    // The disk name is resolved as every script name is: '\' and case.
    EXPECT_TRUE(bytes.readFile(onDisk("data\\Art\\both.txt")));
    EXPECT_EQ(text(bytes), "from the disk");

    EXPECT_TRUE(bytes.readFile(onDisk("data/art/disk.txt")));
    // The expected value is built with an explicit length of 3, since the literal alone would stop
    // at its zero byte.
    EXPECT_EQ(text(bytes), std::string("a\0b", 3));

    EXPECT_TRUE(bytes.readFile(onDisk("data/art/empty.txt")));
    // An empty file is a successful read with no bytes, unlike a failure, which returns false.
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileBytesTest, AFailedReadLeavesNothing)
{
    FileBytes bytes;
    // Each failing read follows a successful one, so empty() afterwards shows that the earlier 3
    // bytes were dropped.
    ASSERT_TRUE(bytes.readFile(onDisk("data/art/disk.txt")));
    EXPECT_FALSE(bytes.readEntry(&archive, "data/art/missing.txt"));
    EXPECT_TRUE(bytes.empty());

    ASSERT_TRUE(bytes.readFile(onDisk("data/art/disk.txt")));
    // A null archive is a plain failure.
    EXPECT_FALSE(bytes.readEntry(nullptr, "data/art/both.txt"));
    EXPECT_TRUE(bytes.empty());

    ASSERT_TRUE(bytes.readFile(onDisk("data/art/disk.txt")));
    EXPECT_FALSE(bytes.readFile(onDisk("data/art/missing.txt")));
    EXPECT_TRUE(bytes.empty());

    // A folder, a device or a pipe holds no file's bytes (and a device or a
    // pipe may never end; opening a pipe would wait for a writer).
    std::string pipe = onDisk("data/art/pipe");
    // The FIFO is only ever opened by readFile, which must refuse it without blocking.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {onDisk("data/art"), std::string("/dev/zero"), std::string("/dev/urandom"), pipe}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(bytes.readFile(onDisk("data/art/disk.txt")));
        EXPECT_FALSE(bytes.readFile(path));
        EXPECT_TRUE(bytes.empty());
    }
}

TEST_F(FileBytesTest, ReadTriesTheArchiveThenTheSameNameOnDisk)
{
    FileBytes bytes;
    EXPECT_TRUE(bytes.read(&archive, "data/art/both.txt"));
    EXPECT_EQ(text(bytes), "from the archive");
    // A disk path is not an entry name in the archive, so read falls back to the disk and gets all
    // 3 bytes, zero included.
    EXPECT_TRUE(bytes.read(&archive, onDisk("data/art/disk.txt")));
    EXPECT_EQ(bytes.size(), 3u);
    // With no archive, read goes straight to the disk.
    EXPECT_TRUE(bytes.read(nullptr, onDisk("data/art/Both.txt")));
    EXPECT_EQ(text(bytes), "from the disk");
    EXPECT_FALSE(bytes.read(&archive, onDisk("data/art/missing.txt")));
}

TEST(MemoryBufferTest, StreamsTheBytesItIsGiven)
{
    const char bytes[] = "first line\nsecond";
    // The size leaves out the literal's terminating zero: 17 bytes.
    MemoryBuffer memory(bytes, sizeof bytes - 1);
    std::istream in(&memory);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "first line");
    // "first line" is 10 characters, plus its newline, which gives 11.
    EXPECT_EQ(in.tellg(), std::streampos(11)); // where the next line starts
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "second");
    EXPECT_FALSE(std::getline(in, line));
    // The failed getline set failbit, and tellg reports -1 until it is cleared.
    in.clear();
    EXPECT_EQ(in.tellg(), std::streampos(sizeof bytes - 1));
    // Offset 6 skips "first ", so the next line is "line".
    in.seekg(6);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "line");
    in.seekg(100); // past the end: refused
    EXPECT_TRUE(in.fail());
}

} // namespace
