/*
 * Round-trips data through CompressedFileWriter and CompressedFileReader, in both bzip2 and gzip
 * form. It also fixes the reader's results: a byte count per read, 0 at a clean end, and -1 on a
 * damaged stream or when nothing is open. A reader holds at most one file of each kind, and the
 * one opened last is the one read. Names given to open are matched regardless of case and path
 * separators.
 */
#include "core/CompressedFileReader.h"
#include "core/CompressedFileWriter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compressible but not trivial: words from a small generator.
std::string meshBytes(std::size_t size)
{
    std::string s;
    s.reserve(size);
    unsigned state = 12345;
    while (s.size() < size) {
        // Each generator step adds a byte in 0..63, then a full byte, then 0 to 7 zero bytes. The
        // result has enough repetition to shrink when compressed, but it is not a single run.
        state = state * 1103515245u + 12345u;
        s += static_cast<char>((state >> 16) & 0x3f);
        s += static_cast<char>(state >> 24);
        s.append((state >> 20) & 7, '\0');
    }
    // The last step can overshoot the requested size, so the string is cut back to it.
    s.resize(size);
    return s;
}

std::string writeFile(const std::string& path, bool bzip2, const std::string& bytes)
{
    CompressedFileWriter writer;
    EXPECT_TRUE(writer.open(path, bzip2));
    // write returns the number of bytes it took, and that must be the whole buffer.
    EXPECT_EQ(writer.write(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    EXPECT_TRUE(writer.close());
    return path;
}

// Reads in chunks until a read gives 0 or less; that last result is kept.
std::string readAll(CompressedFileReader& reader, int chunk, int& last)
{
    std::string out;
    std::string buffer(static_cast<std::size_t>(chunk), '\0');
    while ((last = reader.read(&buffer[0], chunk)) > 0)
        out.append(buffer, 0, static_cast<std::size_t>(last));
    return out;
}

const bool KINDS[] = {true, false};

} // namespace

TEST(CompressedFileTest, LargeBufferRoundTrip)
{
    const std::string bytes = meshBytes(1024 * 1024 + 17); // more than one bzip2 block
    for (bool bzip2 : KINDS) {
        SCOPED_TRACE(bzip2 ? "bzip2" : "gzip");
        TempDir dir;
        std::string path = writeFile(dir.file("mesh.msh"), bzip2, bytes);
        // The file on disk must be smaller than the input, which shows the data really went
        // through the compressor.
        EXPECT_LT(readWholeFile(path).size(), bytes.size());

        CompressedFileReader reader;
        ASSERT_TRUE(reader.open(path, bzip2));
        int last = 0;
        std::string read = readAll(reader, 64 * 1024, last);
        // A last result of 0 means the loop stopped at a clean end, not at an error.
        EXPECT_EQ(last, 0);
        EXPECT_EQ(read.size(), bytes.size());
        EXPECT_TRUE(read == bytes);
        char more[16];
        // Reads after the end keep giving 0.
        EXPECT_EQ(reader.read(more, sizeof more), 0);
        EXPECT_TRUE(reader.close());
        // A second close fails because nothing is open any more.
        EXPECT_FALSE(reader.close());
    }
}

TEST(CompressedFileTest, LastChunkGivesTheBytesRead)
{
    const std::string bytes = meshBytes(1000);
    for (bool bzip2 : KINDS) {
        SCOPED_TRACE(bzip2 ? "bzip2" : "gzip");
        TempDir dir;
        CompressedFileReader reader;
        ASSERT_TRUE(reader.open(writeFile(dir.file("small.msh"), bzip2, bytes), bzip2));
        char buffer[4096];
        ASSERT_EQ(reader.read(buffer, 600), 600);
        // This read asks for 3496 bytes, but only 1000 - 600 = 400 remain, so the short count is
        // what marks the last chunk.
        ASSERT_EQ(reader.read(buffer + 600, 4096 - 600), 400);
        EXPECT_EQ(std::string(buffer, 1000), bytes);
        EXPECT_EQ(reader.read(buffer, 4096), 0);
    }
}

TEST(CompressedFileTest, DamagedStreamIsAnError)
{
    const std::string bytes = meshBytes(300 * 1024);
    struct Case {
        const char* what;
        bool bzip2;
        bool cut; // else one byte flipped in the middle
    } const cases[] = {
        {"bzip2 cut short", true, true},
        {"gzip cut short", false, true},
        {"bzip2 flipped", true, false},
        {"gzip flipped", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string packed = readWholeFile(writeFile(dir.file("a.msh"), c.bzip2, bytes));
        // Halving the file loses the stream's end, while XOR with 0x20 changes one byte in the
        // middle and leaves the length intact.
        if (c.cut)
            packed.resize(packed.size() / 2);
        else
            packed[packed.size() / 2] ^= 0x20;
        std::string path = dir.write("a.msh", packed);

        CompressedFileReader reader;
        ASSERT_TRUE(reader.open(path, c.bzip2));
        int last = 0;
        std::string read = readAll(reader, 8192, last);
        // Damage must give -1 and not 0, so that a caller never takes a broken file for a complete
        // one.
        EXPECT_EQ(last, -1);
        // A damaged block may deliver bytes before its checksum fails at its end;
        // a stream cut short delivers only what it held.
        if (c.cut) {
            EXPECT_LT(read.size(), bytes.size());
            // Whatever was delivered before the cut must match the start of the original.
            EXPECT_TRUE(read == bytes.substr(0, read.size()));
        }
        EXPECT_TRUE(reader.close());
    }
}

TEST(CompressedFileTest, OneFileOfEachKindAtATime)
{
    TempDir dir;
    std::string bzip2 = writeFile(dir.file("a.bz2"), true, "bzip2 bytes");
    std::string gzip = writeFile(dir.file("a.gz"), false, "gzip bytes");
    char buffer[64];

    CompressedFileReader reader;
    // Before any open, close fails and read gives -1.
    EXPECT_FALSE(reader.close());
    EXPECT_EQ(reader.read(buffer, sizeof buffer), -1);
    EXPECT_FALSE(reader.open(dir.file("missing.bz2"), true));
    ASSERT_TRUE(reader.open(bzip2, true));
    EXPECT_FALSE(reader.open(bzip2, true));
    ASSERT_TRUE(reader.open(gzip, false)); // the gzip file is now the one read
    EXPECT_EQ(reader.read(buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), "gzip bytes");
    EXPECT_TRUE(reader.close());
    EXPECT_FALSE(reader.close());
    EXPECT_EQ(reader.read(buffer, sizeof buffer), -1);

    CompressedFileWriter writer;
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(writer.write("x", 1), -1);
    ASSERT_TRUE(writer.open(dir.file("b.gz"), false));
    EXPECT_FALSE(writer.open(dir.file("c.gz"), false));
    EXPECT_FALSE(writer.open(dir.file("missing/d.bz2"), true));
    EXPECT_TRUE(writer.close());
}

TEST(CompressedFileTest, NamesAreResolvedOnOpen)
{
    TempDir dir;
    dir.write("Meshes/other.msh", "");
    writeFile(dir.file("Meshes/ship.msh"), true, "ship");
    CompressedFileReader reader;
    // Backslashes and differently cased directory and file names still reach Meshes/ship.msh. The
    // other file in that directory means the lookup has more than one name to choose from.
    ASSERT_TRUE(reader.open(dir.path() + "\\meshes\\SHIP.msh", true));
    char buffer[8];
    EXPECT_EQ(reader.read(buffer, sizeof buffer), 4);
}
