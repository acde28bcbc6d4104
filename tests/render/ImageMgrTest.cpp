/*
 * Tests the process-wide image registry: lookup by key, reference counts through Ref handles, and
 * loading through registered readers from search folders or an attached archive. The registry is a
 * singleton, so the fixture clears it and detaches any archive both before and after each test.
 * The load fixture also registers the readers and adds two search folders, art/ and then fnt/,
 * under a temporary directory. Its helpers write a zip archive, build single-colour TGA files and
 * read an image's first pixel.
 */
#include "render/ImageMgr.h"

#include "core/DataArchive.h"
#include "core/Logger.h"
#include "render/Image2D.h"
#include "render/PixelFormat.h"

#include "ImageFixtures.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <zip.h>
#include <zlib.h>

using fixtures::Bytes;

namespace {

// The image is made on the heap because once added, the registry can delete it when its count
// reaches zero.
Image2D* newImage(const char* name, const char* alias = "")
{
    Image2D* image = new Image2D;
    image->setName(name);
    image->setAlias(alias);
    return image;
}

class ImageMgrTest : public ::testing::Test {
protected:
    // State left in the singleton by earlier tests would change counts and lookups, so setup
    // starts from an empty registry.
    void SetUp() override
    {
        mgr.clear();
        mgr.setArchive(nullptr);
    }
    void TearDown() override
    {
        mgr.clear();
        mgr.setArchive(nullptr);
    }
    ImageMgr& mgr = *ImageMgr::instance;
};

TEST_F(ImageMgrTest, LookupIsByAliasThenNameNewestFirst)
{
    Image2D* older = newImage("a.tga", "x");
    Image2D* newer = newImage("x");
    Image2D* twin = newImage("a.tga", "y");
    ASSERT_TRUE(mgr.addImage(older));
    ASSERT_TRUE(mgr.addImage(newer));
    // The name repeats, but the alias differs, so the registry does not treat this as a duplicate.
    EXPECT_TRUE(mgr.addImage(twin)) << "same name, another alias";
    EXPECT_EQ(mgr.imageCount(), 3);

    struct Case {
        const char* key;
        Image* found;
    };
    const Case cases[] = {
        { "x", newer },       // the newer name beats the older alias
        { "a.tga", twin },    // newest of two with the same name
        { "y", twin },
        { "A.TGA", nullptr }, // exact bytes only
        { "a.tg", nullptr },
        { "", newer }, // an empty key matches an empty alias
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Ref ref = mgr.findImage(c.key);
        EXPECT_EQ(ref.get(), c.found);
        // releaseImage also empties the handle, including the handles from failed lookups.
        mgr.releaseImage(ref);
        EXPECT_TRUE(ref.isNull());
    }
    // Each of these fails on a missing key, an empty handle or a null image.
    EXPECT_EQ(mgr.removeImage("nothing"), nullptr);
    EXPECT_FALSE(mgr.releaseByName("nothing"));
    Ref null;
    EXPECT_FALSE(mgr.releaseImage(null));
    EXPECT_FALSE(mgr.addImage(nullptr));
}

TEST_F(ImageMgrTest, ReferenceCounts)
{
    Image2D* image = newImage("a.tga");
    ASSERT_TRUE(mgr.addImage(image));
    EXPECT_EQ(image->refCount, 1) << "the registry's own";

    // A duplicate (same name, both aliases empty) is refused; the found
    // image keeps the lookup's surplus reference.
    Image2D* duplicate = newImage("a.tga");
    EXPECT_FALSE(mgr.addImage(duplicate));
    EXPECT_EQ(mgr.imageCount(), 1);
    // The refusal found the existing image by lookup, which raised its count from 1 to 2.
    EXPECT_EQ(image->refCount, 2);
    // A refused image is not taken over by the registry, so the caller deletes it.
    delete duplicate;

    {
        Ref ref = mgr.findImage("a.tga");
        // findImage adds two references, the lookup's surplus and the handle's, so the count goes
        // from 2 to 4; the copy makes it 5.
        EXPECT_EQ(image->refCount, 4);
        Ref copy = ref;
        EXPECT_EQ(image->refCount, 5);
        EXPECT_TRUE(mgr.releaseImage(copy));
        EXPECT_TRUE(mgr.releaseImage(ref));
    }
    // The two releases bring 5 down to 3, which leaves the registry's reference and both lookup
    // surpluses.
    EXPECT_EQ(image->refCount, 3) << "found images live until clear";
    EXPECT_EQ(mgr.imageCount(), 1);

    // releaseByName drops one reference and deletes at zero.
    EXPECT_TRUE(mgr.releaseByName("a.tga"));
    EXPECT_TRUE(mgr.releaseByName("a.tga"));
    EXPECT_EQ(mgr.imageCount(), 1);
    EXPECT_TRUE(mgr.releaseByName("a.tga"));
    EXPECT_EQ(mgr.imageCount(), 0);

    // removeImage hands the image over without deleting it.
    Image2D* kept = newImage("k", "alias");
    mgr.addImage(kept);
    EXPECT_EQ(mgr.removeImage("alias"), kept);
    // removeImage gives back the count it held and leaves the image to the caller.
    EXPECT_EQ(kept->refCount, 0);
    EXPECT_EQ(mgr.imageCount(), 0);
    delete kept;
}

class ImageMgrLoadTest : public ImageMgrTest {
protected:
    void SetUp() override
    {
        ImageMgrTest::SetUp();
        mgr.registerReaders();
        // Folders are searched in the order added, so art/ comes before fnt/.
        mgr.addSearchPath(dir.path() + "/art/");
        mgr.addSearchPath(dir.path() + "/fnt/");
    }
    // The archive is always written to data.zip in the temporary directory, with each entry
    // deflated at level 9, and its path is returned.
    std::string zip(const std::vector<std::pair<std::string, Bytes>>& entries)
    {
        std::string path = dir.file("data.zip");
        zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        for (const auto& e : entries) {
            zip_fileinfo info {};
            // Plain entries: the system's zip writer cannot encrypt on 64-bit machines.
            zipOpenNewFileInZip64(z, e.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0);
            zipWriteInFileInZip(z, e.second.data(), unsigned(e.second.size()));
            zipCloseFileInZip(z);
        }
        zipClose(z, nullptr);
        return path;
    }
    // Builds a w by h TGA whose pixels all have red r and zero green and blue.
    static Bytes flat(int w, int h, uint8_t r)
    {
        Bytes rgb;
        for (int i = 0; i < w * h; ++i)
            rgb.insert(rgb.end(), { r, 0, 0 });
        return fixtures::tgaRgb(w, h, rgb);
    }
    // Returns pixel (0, 0) packed as RGB; for example, a flat picture with red 9 gives 0x090000.
    static uint32_t firstPixel(const Ref& ref)
    {
        uint32_t value = 0;
        ref.as<Image2D>()->getPixel(value, 0, 0);
        return value;
    }
    TempDir dir;
};

TEST_F(ImageMgrLoadTest, LoadsFromTheSearchFoldersAndDeletesWithTheLastHandle)
{
    dir.write("fnt/font.tga", fixtures::str(flat(4, 4, 9)));
    Ref ref = mgr.loadImage("font.tga", PF_RGB, GL_TEXTURE_2D);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.as<Image>()->getName(), "font.tga");
    // One reference belongs to the registry and one to the handle.
    EXPECT_EQ(ref.get()->refCount, 2);
    EXPECT_EQ(firstPixel(ref), 0x090000u);

    Logger& log = *Logger::instance;
    ASSERT_TRUE(log.open(dir.file("application.log")));
    // The deletion log line includes the registry's current time; 1.5 appears as 1.500000.
    mgr.currentTime = 1.5f;
    EXPECT_TRUE(mgr.releaseImage(ref));
    log.close();
    EXPECT_EQ(mgr.imageCount(), 0);
    EXPECT_NE(readWholeFile(dir.file("application.log")).find("IMAGE DELETED font.tga <=>  AT TIME 1.500000"),
        std::string::npos);

    EXPECT_FALSE(mgr.loadImage("missing.tga", PF_RGB, GL_TEXTURE_2D));
    dir.write("art/upper.TGA", fixtures::str(flat(4, 4, 1)));
    EXPECT_FALSE(mgr.loadImage("upper.TGA", PF_RGB, GL_TEXTURE_2D)) << "extensions compare exactly";
    // A 3-D or cube map target is refused even though the file exists.
    EXPECT_FALSE(mgr.loadImage("font.tga", PF_RGB, GL_TEXTURE_3D));
    EXPECT_FALSE(mgr.loadImage("font.tga", PF_RGB, GL_TEXTURE_CUBE_MAP));
    // findFile returns the folder where the file was found, and the empty string when no folder
    // has it.
    EXPECT_EQ(mgr.findFile("font.tga"), dir.path() + "/fnt/");
    EXPECT_EQ(mgr.findFile("none.tga"), "");
}

// The registry refuses a second image of the same name and alias: the load
// frees it and hands out the registered one. The refusal looked the name up,
// so, as any image found by key, it stays registered until clear.
TEST_F(ImageMgrLoadTest, ASecondLoadOfTheSameNameGivesTheRegisteredImage)
{
    dir.write("art/a.tga", fixtures::str(flat(2, 2, 5)));
    Ref first = mgr.loadImage("a.tga", PF_RGB, GL_TEXTURE_2D);
    Ref second = mgr.loadImage("a.tga", PF_RGB, GL_TEXTURE_2D);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(mgr.imageCount(), 1) << "the second load was refused by addImage";
    Image* registered = first.as<Image>();
    EXPECT_EQ(registered->refCount, 4) << "the registry, the lookup's surplus and the two handles";
    EXPECT_TRUE(mgr.releaseImage(second));
    EXPECT_TRUE(mgr.releaseImage(first));
    EXPECT_EQ(mgr.imageCount(), 1);
    // The two handle releases leave the registry's reference and the lookup's surplus.
    EXPECT_EQ(registered->refCount, 2);
}

TEST_F(ImageMgrLoadTest, NonSquarePicturesBecomeSquareForTwoDimensionalTargets)
{
    // The scaling step needs a current GL context.
    GLTestContext::get().makeCurrent(); // gluScaleImage reads the pixel store
    dir.write("art/wide.tga", fixtures::str(flat(512, 256, 3)));
    dir.write("art/square.tga", fixtures::str(flat(300, 300, 3)));
    Ref wide = mgr.loadImage("wide.tga", PF_RGB, GL_TEXTURE_2D);
    Ref square = mgr.loadImage("square.tga", PF_RGB, GL_TEXTURE_2D);
    ASSERT_TRUE(wide && square);
    // 512 by 256 is made square at 256, while 300 by 300 is already square and keeps its size.
    EXPECT_EQ(wide.as<Image2D>()->getWidth(), 256);
    EXPECT_EQ(wide.as<Image2D>()->getHeight(), 256);
    EXPECT_EQ(square.as<Image2D>()->getWidth(), 300);
    dir.write("art/row.tga", fixtures::str(flat(512, 2, 3)));
    // On a 1-D target the 512 by 2 picture is not made square; only its target is checked.
    Ref row = mgr.loadImage("row.tga", PF_RGB, GL_TEXTURE_1D);
    ASSERT_TRUE(row);
    EXPECT_EQ(row.as<Image>()->getTarget(), GLenum(GL_TEXTURE_1D));
    mgr.releaseImage(wide);
    mgr.releaseImage(square);
    mgr.releaseImage(row);
}

TEST_F(ImageMgrLoadTest, TheArchiveWinsOverTheDisk)
{
    dir.write("art/a.tga", fixtures::str(flat(2, 2, 1)));
    dir.write("art/b.tga", fixtures::str(flat(2, 2, 1)));
    dir.write("art/c.tga", fixtures::str(flat(2, 2, 1)));
    dir.write("art/d.jpg", fixtures::str(fixtures::jpeg(8, 8, fixtures::pattern(8, 8))));
    Bytes png = fixtures::png([] {
        fixtures::PngSpec s;
        s.width = 2;
        s.height = 2;
        s.rows = Bytes(12, 200);
        return s;
    }());
    Bytes broken = flat(2, 2, 2);
    // Cutting the file to 20 bytes leaves it far short of its 2 by 2 pixels, so reading it fails.
    broken.resize(20);
    // Entries sit under data/art/ and data/fnt/; a and b also exist on disk with red 1, so red 2
    // or 3 proves the archive copy was used, while d exists only on disk.
    std::string path = zip({ { "data/art/e.png", png }, { "data/fnt/f.jpg", fixtures::jpeg(8, 8, Bytes(192, 250), 100) }, { "data/art/a.tga", flat(2, 2, 2) },
        { "data/fnt/b.tga", flat(2, 2, 3) }, { "data/art/c.tga", broken } });
    DataArchive archive;
    ASSERT_TRUE(archive.open(path, "kamor315"));
    mgr.setArchive(&archive);

    Ref a = mgr.loadImage("a.tga", PF_RGB, GL_TEXTURE_2D);
    Ref b = mgr.loadImage("b.tga", PF_RGB, GL_TEXTURE_2D);
    Ref c = mgr.loadImage("c.tga", PF_RGB, GL_TEXTURE_2D);
    Ref d = mgr.loadImage("d.jpg", PF_RGB, GL_TEXTURE_2D);
    Ref e = mgr.loadImage("e.png", PF_RGB, GL_TEXTURE_2D);
    Ref f = mgr.loadImage("f.jpg", PF_RED, GL_TEXTURE_2D);
    ASSERT_TRUE(f);
    uint32_t red = 0;
    f.as<Image2D>()->getPixel(red, 0, 0);
    // JPEG is lossy, so the flat red 250 is allowed to decode within 2.
    EXPECT_NEAR(int(red), 250, 2);
    mgr.releaseImage(f);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    ASSERT_TRUE(d) << "not in the archive: from the disk";
    ASSERT_TRUE(e);
    EXPECT_EQ(firstPixel(a), 0x020000u) << "archive copy under data/art/";
    EXPECT_EQ(firstPixel(b), 0x030000u) << "archive copy under data/fnt/";
    // c fails from its broken archive copy even though a good copy exists on disk.
    EXPECT_FALSE(c) << "a broken archive copy is not replaced by the disk";
    // The PNG is a flat 200 grey; 200 is 0xc8 in each channel.
    EXPECT_EQ(firstPixel(e), 0xc8c8c8u);
    for (Ref* r : { &a, &b, &d, &e })
        mgr.releaseImage(*r);
    mgr.setArchive(nullptr);
}

} // namespace
