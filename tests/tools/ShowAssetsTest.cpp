#include "ShowFolders.h"

#include "mesh/Mesh.h"
#include "render/Image2D.h"
#include "render/ImageReader.h"
#include "render/JpegReader.h"
#include "render/PixelFormat.h"
#include "render/PngReader.h"
#include "render/TgaReader.h"
#include "showgen/Music.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

std::unique_ptr<Image2D> load(ImageReader& reader, const std::string& file, int format)
{
    return std::unique_ptr<Image2D>(reader.load2D(showFolder() + "/" + file, format));
}

uint32_t le(const std::string& bytes, std::size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

uint8_t alphaAt(const Image2D& image, int x, int y)
{
    uint32_t value = 0;
    image.getPixel(value, x, y);
    return static_cast<uint8_t>(value & 0xff);
}

} // namespace

TEST(ShowAssetsTest, PicturesLoadWithTheEnginesReaders)
{
    struct Case {
        const char* file;
        ImageReader* reader;
        int format;
        int width;
        int height;
    };
    PngReader png;
    TgaReader tga;
    JpegReader jpeg;
    const Case cases[] = {
        {"demo_loading.jpg", &jpeg, PF_RGB, 640, 480},
        {"data/fnt/font.png", &png, PF_RGBA, 512, 512},
        {"data/art/plasma.tga", &tga, PF_RGB, 256, 256},
        {"data/art/flare.png", &png, PF_RGBA, 64, 64},
        {"data/art/tiles.tga", &tga, PF_RGBA, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Image2D> image = load(*c.reader, c.file, c.format);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getHeight(), c.height);
    }
}

TEST(ShowAssetsTest, FontPictureHasOneWhiteGlyphPerCell)
{
    PngReader png;
    std::unique_ptr<Image2D> font = load(png, "data/fnt/font.png", PF_RGBA);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->getWidth(), 512);
    // Cell c - 33 holds character c, 16 cells a row from the top left.
    for (int cell = 0; cell < 256; ++cell) {
        int x0 = cell % 16 * 32, y0 = cell / 16 * 32;
        int covered = 0;
        bool edgesClear = true;
        bool white = true;
        for (int y = y0; y < y0 + 32; ++y)
            for (int x = x0; x < x0 + 32; ++x) {
                uint32_t value = 0;
                font->getPixel(value, x, y);
                if ((value & 0xff) == 0)
                    continue;
                covered++;
                white = white && (value >> 8) == 0xffffff;
                edgesClear = edgesClear && x != x0 && y != y0;
            }
        SCOPED_TRACE(cell + 33);
        EXPECT_TRUE(white);
        // The blank draws from the left edge of the first cell: it must stay empty.
        EXPECT_TRUE(edgesClear);
        if (cell + 33 <= 126)
            EXPECT_GT(covered, 8);
        else
            EXPECT_EQ(covered, 0);
    }
    // '!' is a thin upright stroke in the middle of cell 0; '_' lies low in its cell.
    EXPECT_GT(alphaAt(*font, 16, 12), 128);
    EXPECT_EQ(alphaAt(*font, 4, 12), 0);
    int underscore = '_' - 33;
    int ux = underscore % 16 * 32 + 16, uy = underscore / 16 * 32;
    int lowest = -1;
    for (int y = uy; y < uy + 32; ++y)
        if (alphaAt(*font, ux, y) > 128)
            lowest = y - uy;
    EXPECT_GT(lowest, 20);
}

TEST(ShowAssetsTest, MusicIsA16BitStereoWavOfAMinuteOrMore)
{
    std::string wav = readWholeFile(showFolder() + "/data/music.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(le(wav, 20, 2), 1u); // PCM
    EXPECT_EQ(le(wav, 22, 2), 2u);
    EXPECT_EQ(le(wav, 24, 4), 44100u);
    EXPECT_EQ(le(wav, 28, 4), 44100u * 4);
    EXPECT_EQ(le(wav, 32, 2), 4u);
    EXPECT_EQ(le(wav, 34, 2), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    uint32_t bytes = le(wav, 40, 4);
    ASSERT_EQ(bytes, wav.size() - 44);
    double seconds = bytes / (44100.0 * 4);
    EXPECT_GE(seconds, 60.0);
    EXPECT_EQ(seconds, MUSIC_BARS * MUSIC_BAR_SECONDS);

    // Sound in every ten seconds but the last, never a full-scale sample.
    int peak = 0;
    for (int part = 0; part < 6; ++part) {
        double sum = 0;
        std::size_t from = 44 + static_cast<std::size_t>(part) * 10 * 44100 * 4;
        std::size_t count = 10 * 44100 * 2;
        for (std::size_t i = 0; i < count; ++i) {
            int s = static_cast<int16_t>(le(wav, from + 2 * i, 2));
            sum += double(s) * s;
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(sum / count, 200.0 * 200.0) << "part " << part;
    }
    EXPECT_LT(peak, 32767);
}

// The studs of the bump map rise out of the surface in the tangent frame the
// engine computes: decoded through a plainly mapped quad's tangent, binormal
// and normal, the map's normal on each flank of a stud leans away from the
// stud's centre, along u and along v alike.
TEST(ShowAssetsTest, BumpMapStudsRiseInTheEnginesTangentFrame)
{
    Mesh quad;
    quad.setFlags(MESH_NEW | MESH_NORMALS | MESH_TEXCOORDS0);
    ASSERT_TRUE(quad.allocate(4, 2));
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        Vertex vertex;
        vertex.position[0] = c[0];
        vertex.position[1] = c[1];
        vertex.normal[2] = 1.0f;
        quad.addVertex(vertex, TexCoord{c[0], c[1]});
    }
    const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& half : halves) {
        Triangle triangle;
        for (int k = 0; k < 3; ++k)
            triangle.vertexIndex[k] = half[k];
        quad.addTriangle(triangle);
    }
    quad.computeTangents();
    const float* t = quad.tangents[0].tangent;
    const float* b = quad.tangents[0].binormal;

    PngReader png;
    std::unique_ptr<Image2D> map = load(png, "data/art/bumps.png", PF_RGB);
    ASSERT_TRUE(map);
    // Four studs across the map: the first one's centre and a texel well
    // inside it on each side.
    const int cell = map->getWidth() / 4, centre = cell / 2, off = cell / 5;
    struct Flank {
        int dx, dy;
        int axis; // 0: u (the quad's x), 1: v (its y)
        float sign;
    };
    const Flank flanks[] = {{off, 0, 0, 1}, {-off, 0, 0, -1}, {0, off, 1, 1}, {0, -off, 1, -1}};
    for (const Flank& f : flanks) {
        const uint8_t* texel = map->getPixels() + 3 * size_t((centre + f.dx) + (centre + f.dy) * map->getWidth());
        float n[3];
        for (int k = 0; k < 3; ++k)
            n[k] = texel[k] / 127.5f - 1.0f;
        // The quad's normal is +z: the decoded normal's lean in the plane.
        const float lean[2] = {n[0] * t[0] + n[1] * b[0], n[0] * t[1] + n[1] * b[1]};
        EXPECT_GT(lean[f.axis] * f.sign, 0.05f) << "flank " << f.dx << ", " << f.dy;
    }
}
