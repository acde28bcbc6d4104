/*
 * Checks the gzip and bzip2 stream buffers, and their input streams, against files made with zlib
 * and libbzip2 directly. Lines read through ScriptReader must match those read from a plain file.
 * Refills come in 512-byte get areas unless the caller supplies its own buffer. Open modes map
 * from ios flags to library mode strings, and open refuses bad modes and a second open. Damaged
 * data end the stream with a correct prefix of the text. Written output is checked by
 * decompressing it with the libraries' own readers.
 */
#include "core/Bzip2InputStream.h"
#include "core/GzipInputStream.h"
#include "core/ScriptReader.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <bzlib.h>
#include <zlib.h>

namespace {

// Fixtures written with the libraries' own writers.
std::string writeGzip(const TempDir& dir, const std::string& name, const std::string& bytes)
{
    std::string path = dir.file(name);
    // "wb9" writes in binary mode at compression level 9.
    gzFile file = gzopen(path.c_str(), "wb9");
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    EXPECT_EQ(gzclose(file), Z_OK);
    return path;
}

std::string bzip2Bytes(const std::string& bytes)
{
    // Compressed output can be larger than incompressible input, so the buffer has headroom beyond
    // the input size.
    std::string out(bytes.size() + bytes.size() / 100 + 600, '\0');
    unsigned int length = static_cast<unsigned int>(out.size());
    // The arguments are block size 9, verbosity 0 and the default work factor.
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(&out[0], &length, const_cast<char*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()), 9, 0, 0),
              BZ_OK);
    // length now holds the real compressed size, so the unused tail is dropped.
    out.resize(length);
    return out;
}

std::string writeBzip2(const TempDir& dir, const std::string& name, const std::string& bytes)
{
    return dir.write(name, bzip2Bytes(bytes));
}

std::string gunzip(const std::string& path)
{
    gzFile file = gzopen(path.c_str(), "rb");
    std::string out;
    char chunk[4096];
    int n;
    while ((n = gzread(file, chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<std::size_t>(n));
    EXPECT_EQ(gzclose(file), Z_OK);
    return out;
}

std::string bunzip2(const std::string& path)
{
    std::string packed = readWholeFile(path);
    // The output buffer is fixed at 1 MiB, which is enough for the few-kilobyte texts decompressed
    // here.
    std::string out(1 << 20, '\0');
    unsigned int length = static_cast<unsigned int>(out.size());
    EXPECT_EQ(BZ2_bzBuffToBuffDecompress(&out[0], &length, &packed[0], static_cast<unsigned int>(packed.size()), 0, 0),
              BZ_OK);
    out.resize(length);
    return out;
}

std::string bytesOf(std::size_t size)
{
    std::string s;
    for (std::size_t i = 0; s.size() < size; ++i)
        s += static_cast<char>('a' + (i * 7) % 26);
    s.resize(size);
    return s;
}

std::vector<std::string> scriptLines(std::istream& in)
{
    std::vector<std::string> lines;
    while (in.good()) {
        std::string line = ScriptReader::readLine(in);
        // readLine gives an empty string both for an empty line and at the end of input, so only
        // an empty result together with eof ends the list.
        if (line.empty() && in.eof())
            break;
        lines.push_back(line);
    }
    return lines;
}

// The sizes of the get area after each refill, and all characters read.
template <class Buffer>
std::vector<std::streamsize> refills(Buffer& buffer, std::string& read)
{
    std::vector<std::streamsize> sizes;
    // sgetc refills the get area when it is empty. in_avail then reports that refill's size, and
    // sgetn of exactly that many bytes drains it, so each pass of the loop records one refill.
    while (buffer.sgetc() != std::char_traits<char>::eof()) {
        std::streamsize n = buffer.in_avail();
        sizes.push_back(n);
        std::string chunk(static_cast<std::size_t>(n), '\0');
        EXPECT_EQ(buffer.sgetn(&chunk[0], n), n);
        read += chunk;
    }
    return sizes;
}

} // namespace

TEST(CompressedStreamBufferTest, ScriptLinesReadAlikeFromPlainGzipAndBzip2)
{
    std::string script;
    // Each block contributes five raw lines, including a blank one, and a comment after a tab.
    for (int i = 0; i < 60; ++i)
        script += "Shader {\t; block " + std::to_string(i) + "\n\tTexture \"data\\\\pic" + std::to_string(i) +
                  ".png\"\n\n  Blend {\n}\n";
    // More than three 512-byte refills means many lines cross a refill boundary.
    ASSERT_GT(script.size(), 3u * 512);
    TempDir dir;
    std::string plain = dir.write("demo.shader", script);
    std::string gzip = writeGzip(dir, "demo.gshader", script);
    std::string bzip2 = writeBzip2(dir, "demo.bshader", script);

    std::ifstream plainIn(plain);
    std::vector<std::string> expected = scriptLines(plainIn);
    // Sixty blocks give four lines each, and the Texture line has lost its leading tab. The
    // compressed streams must reproduce exactly this processed form.
    ASSERT_EQ(expected.size(), 60u * 4);
    EXPECT_EQ(expected[1], "Texture \"data\\\\pic0.png\"");

    GzipInputStream gzipIn(gzip);
    ASSERT_FALSE(gzipIn.fail());
    EXPECT_EQ(scriptLines(gzipIn), expected);
    Bzip2InputStream bzip2In(bzip2);
    ASSERT_FALSE(bzip2In.fail());
    EXPECT_EQ(scriptLines(bzip2In), expected);
}

TEST(CompressedStreamBufferTest, RefillsDeliverEveryByteInBuffersOf512)
{
    const std::string script = bytesOf(1300);
    // 1300 bytes split as 512 + 512 + 276.
    const std::vector<std::streamsize> expected = {512, 512, 276};
    TempDir dir;
    {
        Bzip2InputStream in(writeBzip2(dir, "s.bscene", script));
        ASSERT_FALSE(in.fail());
        std::string read;
        EXPECT_EQ(refills(*in.rdbuf(), read), expected);
        EXPECT_EQ(read, script);
    }
    {
        GzipInputStream in(writeGzip(dir, "s.gscene", script));
        ASSERT_FALSE(in.fail());
        std::string read;
        EXPECT_EQ(refills(*in.rdbuf(), read), expected);
        EXPECT_EQ(read, script);
    }
}

TEST(CompressedStreamBufferTest, CallerBufferAndUnbufferedReading)
{
    const std::string script = bytesOf(1300);
    TempDir dir;
    std::string path = writeBzip2(dir, "s.bscene", script);
    {
        char own[100];
        Bzip2StreamBuffer buffer;
        // pubsetbuf is called before open, and the caller's 100 bytes become the get area, so 1300
        // bytes arrive in 13 refills of 100.
        ASSERT_EQ(buffer.pubsetbuf(own, sizeof own), &buffer);
        ASSERT_NE(buffer.open(path, std::ios::in), nullptr);
        std::string read;
        EXPECT_EQ(refills(buffer, read), std::vector<std::streamsize>(13, 100));
        EXPECT_EQ(read, script);
    }
    {
        Bzip2StreamBuffer buffer;
        // With no buffer at all, reading still has to deliver every byte through the stream.
        ASSERT_EQ(buffer.pubsetbuf(nullptr, 0), &buffer);
        ASSERT_NE(buffer.open(path, std::ios::in), nullptr);
        std::istream in(&buffer);
        std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(read, script);
    }
}

TEST(CompressedStreamBufferTest, ModeStrings)
{
    using std::ios;
    struct Case {
        ios::openmode mode;
        const char* gzip; // null: no mode
        const char* bzip2;
    } const cases[] = {
        {ios::in, "r", "r"},
        {ios::in | ios::binary, "rb", "rb"},
        {ios::out, "w", "w9"},
        {ios::out | ios::trunc, "w", "w9"},
        {ios::out | ios::trunc | ios::binary, "wb", "wb9"},
        {ios::out | ios::app, "a", "a9"},
        {ios::out | ios::app | ios::binary, "ab", "ab9"},
        {ios::in | ios::out, nullptr, nullptr},
        {ios::in | ios::out | ios::binary, nullptr, nullptr},
        {ios::in | ios::trunc, nullptr, nullptr},
        {ios::out | ios::trunc | ios::app, nullptr, nullptr},
        {ios::app, nullptr, nullptr},
        {ios::binary, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        std::optional<std::string> gzip = GzipStreamBuffer::openModeString(c.mode);
        std::optional<std::string> bzip2 = Bzip2StreamBuffer::openModeString(c.mode);
        ASSERT_EQ(gzip.has_value(), c.gzip != nullptr);
        ASSERT_EQ(bzip2.has_value(), c.bzip2 != nullptr);
        // Every row has both strings or neither, so checking the gzip string covers both.
        if (c.gzip) {
            EXPECT_EQ(*gzip, c.gzip);
            EXPECT_EQ(*bzip2, c.bzip2);
        }
    }
}

TEST(CompressedStreamBufferTest, OpenRefusals)
{
    TempDir dir;
    std::string gzip = writeGzip(dir, "a.gz", "text");
    std::string bzip2 = writeBzip2(dir, "a.bz2", "text");
    {
        GzipStreamBuffer buffer;
        EXPECT_EQ(buffer.open(gzip, std::ios::in | std::ios::out), nullptr);
        // Append alone, without output, is refused just like read and write together.
        EXPECT_EQ(buffer.open(gzip, std::ios::app), nullptr);
        EXPECT_EQ(buffer.open(dir.file("missing.gz"), std::ios::in), nullptr);
        EXPECT_EQ(buffer.in_avail(), -1); // not open
        ASSERT_EQ(buffer.open(gzip, std::ios::in), &buffer);
        // A second open on an open buffer fails and leaves the first file in use.
        EXPECT_EQ(buffer.open(gzip, std::ios::in), nullptr);
    }
    {
        Bzip2StreamBuffer buffer;
        EXPECT_EQ(buffer.open(bzip2, std::ios::in | std::ios::out), nullptr);
        EXPECT_EQ(buffer.open(dir.file("missing.bz2"), std::ios::in), nullptr);
        ASSERT_EQ(buffer.open(bzip2, std::ios::in), &buffer);
        EXPECT_EQ(buffer.open(bzip2, std::ios::in), nullptr);
    }
    // The stream constructors set failbit when the file cannot be opened.
    GzipInputStream missingGzip(dir.file("missing.gscene"));
    EXPECT_TRUE(missingGzip.fail());
    Bzip2InputStream missingBzip2(dir.file("missing.bscene"));
    EXPECT_TRUE(missingBzip2.fail());
}

TEST(CompressedStreamBufferTest, CloseOfGzipBuffer)
{
    TempDir dir;
    std::string text = bytesOf(5000);
    GzipStreamBuffer buffer;
    EXPECT_EQ(buffer.close(), nullptr); // nothing open

    // An input buffer has nothing to write: it closes cleanly, also half read.
    ASSERT_NE(buffer.open(writeGzip(dir, "a.gz", text), std::ios::in), nullptr);
    // The first byte of bytesOf is 'a', so this single read proves the buffer delivered data
    // before it is closed half read.
    EXPECT_EQ(buffer.sbumpc(), 'a');
    EXPECT_EQ(buffer.close(), &buffer);
    EXPECT_FALSE(buffer.is_open());

    // A file cut short fails at its close.
    std::string packed = readWholeFile(dir.file("a.gz"));
    std::string cut = dir.write("cut.gz", packed.substr(0, packed.size() / 2));
    ASSERT_NE(buffer.open(cut, std::ios::in), nullptr);
    std::istream in(&buffer);
    std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading stops early at the cut.
    EXPECT_LT(read.size(), text.size());
    EXPECT_EQ(buffer.close(), nullptr);
}

TEST(CompressedStreamBufferTest, WritingThroughTheBuffers)
{
    TempDir dir;
    const std::string text = bytesOf(2000) + "\nlast line\n";
    {
        GzipStreamBuffer buffer;
        ASSERT_NE(buffer.open(dir.file("out.gz"), std::ios::out | std::ios::binary), nullptr);
        std::ostream out(&buffer);
        out << text;
        EXPECT_TRUE(out.good());
        EXPECT_EQ(buffer.close(), &buffer);
        // Before close returns, the pending output is flushed, which the decompression below
        // confirms.
        EXPECT_EQ(buffer.sputc('x'), std::char_traits<char>::eof()); // closed
    }
    EXPECT_EQ(gunzip(dir.file("out.gz")), text);
    {
        Bzip2StreamBuffer buffer;
        ASSERT_NE(buffer.open(dir.file("out.bz2"), std::ios::out | std::ios::binary), nullptr);
        std::ostream out(&buffer);
        out << text;
        EXPECT_TRUE(out.good());
    } // closed with the buffer
    // The destructor's close must also flush the tail for the file to decompress fully.
    EXPECT_EQ(bunzip2(dir.file("out.bz2")), text);
    {
        // An input buffer takes no output.
        GzipStreamBuffer buffer;
        ASSERT_NE(buffer.open(dir.file("out.gz"), std::ios::in), nullptr);
        std::ostream out(&buffer);
        out << "x" << std::flush;
        // An input buffer rejects output at overflow, so the flush sets badbit on the stream.
        EXPECT_TRUE(out.bad());
    }
}

TEST(CompressedStreamBufferTest, DamagedFilesEndTheStream)
{
    TempDir dir;
    const std::string text = bytesOf(20000);
    std::string gzip = readWholeFile(writeGzip(dir, "a.gz", text));
    std::string bzip2 = bzip2Bytes(text);
    struct Case {
        const char* name;
        std::string bytes;
        bool bzip2;
    } const cases[] = {
        {"cut.gz", gzip.substr(0, gzip.size() / 2), false},
        {"cut.bz2", bzip2.substr(0, bzip2.size() / 2), true},
        {"header.bz2", bzip2.substr(0, 3), true},
        {"noise.bz2", "BZh9" + bytesOf(300), true},
        {"empty.bz2", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write(c.name, c.bytes);
        std::unique_ptr<std::istream> in;
        if (c.bzip2)
            in.reset(new Bzip2InputStream(path));
        else
            in.reset(new GzipInputStream(path));
        std::vector<std::string> lines = scriptLines(*in);
        std::string read;
        // bytesOf writes no newline, so joining the lines gives back every byte that was read.
        for (const std::string& line : lines)
            read += line;
        EXPECT_LT(read.size(), text.size());
        // Each damaged file must end the stream early, having delivered only a true prefix of the
        // text.
        EXPECT_EQ(read, text.substr(0, read.size()));
    }
}
