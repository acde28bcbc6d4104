/*
 * Checks JpegReader against the JPEG library's own decode of the same bytes, loading from a memory
 * buffer and from a file path, with baseline and progressive coding. A 1D load must return the
 * picture's top row. Damaged, truncated or oversized inputs must give null from the buffer and
 * file entry points alike, and so must a missing file. Each test gets a fresh reader and TempDir
 * through the fixture.
 */
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/JpegReader.h"
#include "render/PixelFormat.h"

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using fixtures::Bytes;

namespace {

class JpegReaderTest : public ::testing::Test {
protected:
    JpegReader reader;
    TempDir dir;
};

TEST_F(JpegReaderTest, PictureEqualsTheLibraryDecodeFromFileAndBuffer)
{
    // Four runs: baseline and progressive, each loaded from a buffer and from a file.
    for (bool progressive : { false, true }) {
        for (bool fromFile : { false, true }) {
            SCOPED_TRACE(std::string(fromFile ? "file" : "buffer") + (progressive ? ", progressive" : ""));
            Bytes file = fixtures::jpeg(40, 24, fixtures::pattern(40, 24), 95, progressive);
            int w = 0, h = 0;
            // The library's decode is the reference, so only the first expected.size() bytes of
            // the reader's pixels are compared.
            Bytes expected = fixtures::decodeJpeg(file, w, h);
            std::string path = dir.write("p.jpg", fixtures::str(file));
            std::unique_ptr<Image2D> image(fromFile ? reader.load2D(path, PF_RGB)
                                                    : reader.load2D(file.data(), file.size(), PF_RGB));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getWidth(), 40);
            EXPECT_EQ(image->getHeight(), 24);
            EXPECT_EQ(Bytes(image->getPixels(), image->getPixels() + expected.size()), expected);
        }
    }
}

TEST_F(JpegReaderTest, OneDimensionalReadOfA64By8PictureTakesTheTopRow)
{
    // Top row red to green, the rest blue: the top row must not be mixed up with the others.
    Bytes rgb;
    // Top row red falls and green rises by 4 a pixel: x = 63 gives red 3 and green 252. Every
    // other row is pure blue.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            bool top = y == 0;
            rgb.push_back(top ? uint8_t(255 - x * 4) : 0);
            rgb.push_back(top ? uint8_t(x * 4) : 0);
            rgb.push_back(top ? 0 : 255);
        }
    Bytes file = fixtures::jpeg(64, 8, rgb, 100);
    int w = 0, h = 0;
    Bytes decoded = fixtures::decodeJpeg(file, w, h);
    std::string path = dir.write("row.jpg", fixtures::str(file));
    for (bool fromFile : { false, true }) {
        std::unique_ptr<Image1D> image(fromFile ? reader.load1D(path, PF_RGB)
                                                : reader.load1D(file.data(), file.size(), PF_RGB));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), 64);
        // Only the 64 * 3 = 192 bytes of the top row are compared, against the reference decode's
        // first row.
        EXPECT_EQ(Bytes(image->getPixels(), image->getPixels() + 64 * 3), Bytes(decoded.begin(), decoded.begin() + 64 * 3));
    }
}

TEST_F(JpegReaderTest, MalformedFilesFail)
{
    Bytes good = fixtures::jpeg(32, 32, fixtures::pattern(32, 32));
    // A frame header claiming 20000 by 20000 (SOF0: marker, length, precision, height, width).
    Bytes huge = good;
    for (size_t i = 0; i + 9 < huge.size(); ++i) {
        if (huge[i] == 0xff && huge[i + 1] == 0xc0) {
            huge[i + 5] = 0x4e;
            huge[i + 6] = 0x20;
            huge[i + 7] = 0x4e;
            huge[i + 8] = 0x20;
            break;
        }
    }
    // The scan cut in the middle, then the end-of-image marker.
    Bytes bigger = fixtures::jpeg(128, 128, fixtures::pattern(128, 128));
    size_t scan = fixtures::jpegScanStart(bigger);
    ASSERT_GT(scan, 0u);
    // Keeps the headers and half the scan data: scan + (size - scan) / 2 bytes.
    Bytes cutScan(bigger.begin(), bigger.begin() + long(scan + (bigger.size() - scan) / 2));
    cutScan.insert(cutScan.end(), { 0xff, 0xd9 });
    struct Bad {
        const char* name;
        Bytes bytes;
    };
    std::vector<Bad> bad = {
        { "scan cut short before the end marker", cutScan },
        { "empty", {} },
        { "not a JPEG", Bytes(100, 7) },
        { "header only", Bytes(good.begin(), good.begin() + 40) },
        { "truncated picture", Bytes(good.begin(), good.begin() + long(good.size()) / 2) },
        { "side above the bound", huge },
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // The same bytes are also written to a file, so the path loader is checked on every case.
        std::string path = dir.write("bad.jpg", fixtures::str(b.bytes));
        EXPECT_EQ(reader.load2D(b.bytes.data(), b.bytes.size(), PF_RGB), nullptr);
        EXPECT_EQ(reader.load1D(b.bytes.data(), b.bytes.size(), PF_RGB), nullptr);
        EXPECT_EQ(reader.load2D(path, PF_RGB), nullptr);
    }
    // A file that does not exist must give null as well.
    EXPECT_EQ(reader.load2D(dir.file("missing.jpg"), PF_RGB), nullptr);
}

} // namespace
