/*
 * Exercises the image classes against a live OpenGL context. Each test builds an image in memory,
 * through a reader or through the registry, and uploads it with bind or create. It then reads back
 * either the framebuffer after drawing a full-viewport quad, or the texture's own parameters and
 * texels. The fixture starts the GL test context, loads extension entry points once per process
 * and selects texture unit 0; teardown unbinds and disables 2-D texturing. Tests that change
 * global extension flags save them first and restore them at the end, and tests using the registry
 * singleton clear it before returning.
 */
#include "render/CubeMapImage.h"
#include "render/DepthMap.h"
#include "render/Image1D.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/PixelFormat.h"
#include "render/TgaReader.h"

#include "app/Extensions.h"
#include "ImageFixtures.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <memory>

using fixtures::Bytes;

namespace {

class ImageGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A function-local static survives across test instances, so initExtensions runs only in
        // the first test of the process; it comes after GLTest::SetUp so a context is current when
        // extensions are queried.
        static bool loaded = false;
        if (!loaded) {
            initExtensions();
            loaded = true;
        }
        // Every test binds images to unit 0 and then issues glBindTexture and glGetTex* calls, so
        // those calls must target the same active unit.
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    void TearDown() override
    {
        // Leaving no texture bound or enabled keeps a failed assertion in one test from changing
        // what the next test draws or reads.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        GLTest::TearDown();
    }

    // Nearest filtering with no mipmap minification, plus GL_REPLACE, makes each screen pixel
    // exactly one texel's colour, not a blend and not modulated by the quad's colour, so readbacks
    // can be compared byte for byte.
    static ImageState nearest()
    {
        ImageState state;
        state.setMagFilter(GL_NEAREST);
        state.setMinFilter(GL_NEAREST);
        state.setEnvMode(GL_REPLACE);
        return state;
    }

    // The quad over the viewport shows image row 0 at the bottom (t = 0 there).
    void expectQuadShows(const Bytes& rgb, int w, int h)
    {
        // Each texel is checked once, at the centre of its footprint on screen, so filtering at
        // texel borders cannot affect the result.
        for (int ty = 0; ty < h; ++ty)
            for (int tx = 0; tx < w; ++tx) {
                // This is (tx + 0.5) * WIDTH / w in integer arithmetic; with a 256-wide viewport
                // and w = 4, tx = 1 gives (256 + 128) / 4 = 96, the middle of columns 64 to 127.
                int sx = (tx * GLTestContext::WIDTH + GLTestContext::WIDTH / 2) / w;
                int sy = (ty * GLTestContext::HEIGHT + GLTestContext::HEIGHT / 2) / h;
                RGBA got = readPixel(sx, sy);
                // The expected colours are packed 3 bytes per pixel with no row padding, in row
                // order ty.
                const uint8_t* p = &rgb[(size_t(ty) * w + tx) * 3];
                EXPECT_EQ(got.r, p[0]) << tx << "," << ty;
                EXPECT_EQ(got.g, p[1]) << tx << "," << ty;
                EXPECT_EQ(got.b, p[2]) << tx << "," << ty;
            }
    }
};

TEST_F(ImageGLTest, TexturedQuadShowsTheDecodedPixels)
{
    TgaReader reader;
    // 3 wide: RGB rows of 9 bytes, not a multiple of 4.
    for (int w : { 4, 3 }) {
        SCOPED_TRACE(w);
        Bytes rgb = fixtures::pattern(w, 3);
        Bytes file = fixtures::tgaRgb(w, 3, rgb);
        // load2D gives an owned image or null; the unique_ptr frees it at the end of each loop
        // pass.
        std::unique_ptr<Image2D> image(reader.load2D(file.data(), file.size(), PF_RGB));
        ASSERT_NE(image, nullptr);
        image->setState(nearest());
        // No create call comes first, so bind must make the texture itself before drawing.
        ASSERT_TRUE(image->bind(GL_TEXTURE0_ARB));
        drawFullQuad();
        // The test expects unbind to return false for this image and expects it to leave 2-D
        // texturing disabled.
        EXPECT_FALSE(image->unbind(GL_TEXTURE0_ARB));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        expectQuadShows(rgb, w, 3);
        // takeGLErrors drains the GL error queue, so an empty result covers the upload, the draw
        // and the unbind together.
        EXPECT_TRUE(takeGLErrors().empty());
    }
}

TEST_F(ImageGLTest, OneDimensionalTextureDraws)
{
    Image1D image;
    image.allocate(2, PF_RGB);
    // For PF_RGB, setPixel stores the value most significant byte first, so 0xff0000 becomes bytes
    // ff 00 00: pure red in texel 0 and pure green in texel 1.
    image.setPixel(0xff0000, 0);
    image.setPixel(0x00ff00, 1);
    ImageState state = nearest();
    image.setState(state);
    ASSERT_TRUE(image.bind(GL_TEXTURE0_ARB));
    drawFullQuad();
    image.unbind(GL_TEXTURE0_ARB);
    // The probes at x 10 and x 240 sit near the left and right edges, well away from the boundary
    // between the two texels.
    expectPixel(10, 128, { 255, 0, 0, 255 });
    expectPixel(240, 128, { 0, 255, 0, 255 });
}

TEST_F(ImageGLTest, TextureParametersFollowTheState)
{
    struct Case {
        int wrap;
        bool edgeFlag, borderFlag;
        GLint s, t;
        GLenum minFilter, magFilter;
    };
    const GLint keep = GL_REPEAT; // a new texture's default
    // Each row gives the wrap code, the edge and border extension flags to set, the expected S and
    // T wrap modes, and filters to set and read back. With its flag off, an edge or border mode
    // comes back as GL_CLAMP; the unknown code 99 leaves both axes at the default.
    const Case cases[] = {
        { ImageState::CLAMP_S_CLAMP_T, true, true, GL_CLAMP, GL_CLAMP, GL_LINEAR, GL_LINEAR },
        { ImageState::WRAP_S_CLAMP_T, true, true, GL_REPEAT, GL_CLAMP, GL_NEAREST, GL_NEAREST },
        { ImageState::CLAMP_S, true, true, GL_CLAMP, keep, GL_LINEAR, GL_NEAREST },
        { ImageState::CLAMP_EDGE_T, true, true, keep, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR },
        { ImageState::CLAMP_EDGE_S_CLAMP_EDGE_T, true, true, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR },
        { ImageState::CLAMP_EDGE_S_CLAMP_EDGE_T, false, true, GL_CLAMP, GL_CLAMP, GL_LINEAR, GL_LINEAR },
        { ImageState::CLAMP_BORDER_S_CLAMP_BORDER_T, true, true, GL_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER, GL_LINEAR,
            GL_LINEAR },
        { ImageState::CLAMP_BORDER_S_CLAMP_BORDER_T, true, false, GL_CLAMP, GL_CLAMP, GL_LINEAR, GL_LINEAR },
        { 99, true, true, keep, keep, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR },
    };
    // The extension flags are globals read by the image code, so they are saved here and restored
    // after the loop.
    unsigned char edge = GL_EXT_texture_edge_clamp_Flag, border = GL_ARB_texture_border_clamp_Flag;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrap);
        GL_EXT_texture_edge_clamp_Flag = c.edgeFlag;
        GL_ARB_texture_border_clamp_Flag = c.borderFlag;
        Image2D image;
        image.allocate(4, 4, PF_RGBA);
        ImageState state;
        state.setWrap(c.wrap);
        state.setMinFilter(c.minFilter);
        state.setMagFilter(c.magFilter);
        state.setPriority(0.5f);
        state.setBorderColor(0, 1, 0, 1);
        image.setState(state);
        ASSERT_TRUE(image.create());
        // create succeeds only when it makes a new texture, so a second call on the same image
        // must return false.
        EXPECT_FALSE(image.create()) << "a live texture is not made again";
        glBindTexture(GL_TEXTURE_2D, image.getTexture());
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, c.s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(value, c.t);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(GLenum(value), c.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(GLenum(value), c.magFilter);
        GLfloat priority = 0, colour[4] = {};
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, &priority);
        EXPECT_FLOAT_EQ(priority, 0.5f);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[1], 1.0f);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    GL_EXT_texture_edge_clamp_Flag = edge;
    GL_ARB_texture_border_clamp_Flag = border;
}

TEST_F(ImageGLTest, AlphaAndIntensityKeepTheirFormatWithAndWithoutMipmaps)
{
    struct Case {
        int format;
        GLenum sizeQuery;
    };
    const Case cases[] = { { PF_ALPHA, GL_TEXTURE_ALPHA_SIZE }, { PF_INTENSITY, GL_TEXTURE_INTENSITY_SIZE },
        { PF_LUMINANCE, GL_TEXTURE_LUMINANCE_SIZE } };
    for (const Case& c : cases) {
        SCOPED_TRACE(pixelFormatName(c.format));
        // Bit 0 of variant selects a 1-D image, and variants 0 and 1 use a mipmap min filter; for
        // example, variant 3 is a 1-D image without mipmaps.
        for (int variant = 0; variant < 4; ++variant) {
            bool oneD = variant & 1;
            bool mipmaps = variant < 2;
            ImageState state;
            state.setMinFilter(mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            std::unique_ptr<Image> image;
            if (oneD) {
                Image1D* i = new Image1D;
                i->allocate(4, c.format);
                image.reset(i);
            } else {
                Image2D* i = new Image2D;
                i->allocate(4, 4, c.format);
                image.reset(i);
            }
            image->setState(state);
            ASSERT_TRUE(image->create());
            GLenum target = oneD ? GL_TEXTURE_1D : GL_TEXTURE_2D;
            glBindTexture(target, image->getTexture());
            GLint size = 0, luminance = 0, level1 = 0;
            glGetTexLevelParameteriv(target, 0, c.sizeQuery, &size);
            // A nonzero size for the format's own channel shows the texture kept that format.
            EXPECT_GT(size, 0);
            // For alpha and intensity, a zero luminance size shows the texture was not stored as
            // luminance.
            if (c.format != PF_LUMINANCE) {
                glGetTexLevelParameteriv(target, 0, GL_TEXTURE_LUMINANCE_SIZE, &luminance);
                EXPECT_EQ(luminance, 0);
            }
            // Level 1 of a 4-wide texture is 2 wide only when mipmaps exist, so the width is
            // checked only for the mipmap variants.
            glGetTexLevelParameteriv(target, 1, GL_TEXTURE_WIDTH, &level1);
            if (mipmaps) {
                EXPECT_EQ(level1, 2) << "mipmaps were built";
            }
            EXPECT_TRUE(takeGLErrors().empty());
            glBindTexture(target, 0);
        }
    }
}

TEST_F(ImageGLTest, MakePowerOfTwoSteps)
{
    struct Case {
        int width, height, format;
        bool result;
        int side; // expected width and height after
    };
    // Each row gives the input size and format, the expected return value, and the expected width
    // afterwards; only the width is compared against side.
    const Case cases[] = {
        { 256, 256, PF_RGB, true, 256 },
        { 1024, 2048, PF_RGB, true, 1024 },
        { 512, 256, PF_RGB, true, 256 },
        { 300, 200, PF_RGBA, true, 256 },
        { 3, 1, PF_LUMINANCE, true, 2 },
        { 4096, 10, PF_RGB, false, 4096 }, // no table entry: refused, not 1 by 1
        { 8, 4, PF_COMPRESSED_RGBA_DXT5, false, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Image2D image;
        image.allocate(c.width, c.height, c.format);
        if (c.format == PF_RGB) // one flat colour scales to itself
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    image.setPixel(0x4080c0, x, y);
        EXPECT_EQ(image.makePowerOfTwo(), c.result);
        EXPECT_EQ(image.getWidth(), c.side);
        // The corner read uses the new size, so it also checks that the buffer was resized along
        // with the dimensions; only the RGB rows were filled, so only they compare a value.
        if (c.result || c.format == PF_RGB) {
            uint32_t value = 0;
            image.getPixel(value, image.getWidth() - 1, image.getHeight() - 1);
            if (c.format == PF_RGB) {
                EXPECT_EQ(value, 0x4080c0u);
            }
        }
    }
}

TEST_F(ImageGLTest, ReleasedImageUploadsAgainOnBind)
{
    Image2D image;
    image.allocate(1, 1, PF_RGB);
    image.setPixel(0x00ff00, 0, 0);
    image.setState(nearest());
    // Nothing has been uploaded yet, so there is no texture to release.
    EXPECT_FALSE(image.release());
    ASSERT_TRUE(image.bind(GL_TEXTURE0_ARB));
    image.unbind(GL_TEXTURE0_ARB);
    EXPECT_TRUE(image.release());
    // After release, the image holds no texture, but it keeps its pixel buffer, which the next
    // bind uploads again.
    EXPECT_EQ(image.getTexture(), Image::NO_TEXTURE);
    ASSERT_TRUE(image.bind(GL_TEXTURE0_ARB));
    drawFullQuad();
    image.unbind(GL_TEXTURE0_ARB);
    expectPixel(128, 128, { 0, 255, 0, 255 });

    // update replaces level 0 from the buffer.
    image.setPixel(0x0000ff, 0, 0);
    // The blue pixel was written only to the buffer; the draw below checks that update moved it
    // into the live texture.
    EXPECT_TRUE(image.update(0, 0, 0, 0));
    ASSERT_TRUE(image.bind(GL_TEXTURE0_ARB));
    drawFullQuad();
    image.unbind(GL_TEXTURE0_ARB);
    expectPixel(128, 128, { 0, 0, 255, 255 });
}

TEST_F(ImageGLTest, DepthMapIsA32BitDepthTexture)
{
    // The constructor argument is what getTarget reports, while the internal format read back
    // below is GL_DEPTH_COMPONENT32.
    DepthMap map(GL_DEPTH_COMPONENT24);
    // The requested PF_RGB is overridden: a depth map reports PF_DEPTH_COMPONENT and keeps no
    // pixel buffer.
    map.allocate(64, 32, PF_RGB);
    EXPECT_EQ(map.getFormat(), PF_DEPTH_COMPONENT);
    EXPECT_EQ(map.getPixels(), nullptr);
    EXPECT_EQ(map.getTarget(), GLenum(GL_DEPTH_COMPONENT24));
    ASSERT_TRUE(map.bind(GL_TEXTURE0_ARB));
    GLint internal = 0, width = 0, filter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(internal, GL_DEPTH_COMPONENT32);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(filter, GL_LINEAR);
    // Unlike a colour image, the depth map's unbind returns true; it still leaves 2-D texturing
    // disabled.
    EXPECT_TRUE(map.unbind(GL_TEXTURE0_ARB));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// Six face files through the registry, read back face by face.
TEST_F(ImageGLTest, CubeMapFromSixFiles)
{
    // Cube map targets need this extension, so the test stops here without it.
    ASSERT_TRUE(GL_ARB_texture_cube_map_Flag);
    TempDir dir;
    ImageMgr& mgr = *ImageMgr::instance;
    mgr.registerReaders();
    mgr.addSearchPath(dir.path() + "/");
    // The suffix order matches GL's face order, starting at GL_TEXTURE_CUBE_MAP_POSITIVE_X, so
    // face index i is read back at POSITIVE_X + i.
    const char* suffixes[6] = { "_pos_x", "_neg_x", "_pos_y", "_neg_y", "_pos_z", "_neg_z" };
    CubeMapImage* cube = new CubeMapImage;
    cube->setName("sky.tga");
    ImageState state = nearest();
    cube->setState(state);
    for (int i = 0; i < 6; ++i) {
        std::string name = std::string("sky") + suffixes[i] + ".tga";
        Bytes rgb;
        // Face i's four pixels have red 40 * i, green 255 - 40 * i and blue p * 60; for example,
        // face 2 has red 80 and green 175, and its last pixel has blue 180.
        for (int p = 0; p < 4; ++p)
            rgb.insert(rgb.end(), { uint8_t(40 * i), uint8_t(255 - 40 * i), uint8_t(p * 60) });
        dir.write(name, fixtures::str(fixtures::tgaRgb(2, 2, rgb)));
        Ref face = mgr.loadImage(name, PF_RGB, GL_TEXTURE_2D);
        ASSERT_TRUE(face) << name;
        // The cube keeps its own reference to the face, so releasing the load's handle next does
        // not delete it.
        EXPECT_TRUE(cube->setFace(i, face));
        mgr.releaseImage(face);
    }
    ASSERT_TRUE(mgr.addImage(cube));
    ASSERT_TRUE(cube->bind(GL_TEXTURE0_ARB));
    for (int i = 0; i < 6; ++i) {
        uint8_t texels[2 * 2 * 3] = {};
        // A 2 by 2 RGB face has 6-byte rows; with pack alignment 1, glGetTexImage writes the 12
        // bytes contiguously instead of padding the rows to 4 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        EXPECT_EQ(texels[0], 40 * i) << "face " << i;
        EXPECT_EQ(texels[1], 255 - 40 * i) << "face " << i;
        // Byte 11 is the blue of pixel 3 (3 * 3 + 2), which was 3 * 60 = 180 on every face.
        EXPECT_EQ(texels[11], 180) << "face " << i;
    }
    cube->unbind(GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    // The six faces plus the cube: each face stays registered because the cube still references
    // it.
    EXPECT_EQ(mgr.imageCount(), 7);
    mgr.clear();
    EXPECT_EQ(mgr.imageCount(), 0);
}

TEST_F(ImageGLTest, RectangleTargetFollowsItsExtensionFlag)
{
    TempDir dir;
    ImageMgr& mgr = *ImageMgr::instance;
    mgr.registerReaders();
    mgr.addSearchPath(dir.path() + "/");
    dir.write("wide.tga", fixtures::str(fixtures::tgaRgb(6, 2, fixtures::pattern(6, 2))));
    unsigned char saved = GL_EXT_texture_rectangle_Flag;
    struct Case {
        unsigned char flag;
        GLenum target;
        int width, height;
    };
    // With the rectangle flag set, the 6 by 2 picture keeps its size on the rectangle target;
    // without it, the load falls back to GL_TEXTURE_2D and the picture comes back as 4 by 4.
    const Case cases[] = { { 1, GL_TEXTURE_RECTANGLE_ARB, 6, 2 }, { 0, GL_TEXTURE_2D, 4, 4 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flag));
        GL_EXT_texture_rectangle_Flag = c.flag;
        Ref ref = mgr.loadImage("wide.tga", PF_RGB, GL_TEXTURE_RECTANGLE_ARB);
        Image2D* image = ref.as<Image2D>();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getTarget(), c.target);
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getHeight(), c.height);
        image->setState(nearest());
        ASSERT_TRUE(image->bind(GL_TEXTURE0_ARB));
        GLint width = 0;
        glGetTexLevelParameteriv(c.target, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, c.width);
        image->unbind(GL_TEXTURE0_ARB);
        // The load's handle is the only one, so releasing it deletes and unregisters the image,
        // and each case loads a fresh copy.
        EXPECT_TRUE(mgr.releaseImage(ref));
        EXPECT_EQ(mgr.imageCount(), 0) << "deleted with its last handle";
    }
    GL_EXT_texture_rectangle_Flag = saved;
    EXPECT_TRUE(takeGLErrors().empty());
    mgr.clear();
}

} // namespace

// BGR and BGRA pictures made by the program (a video frame, a picture built
// in memory) upload as RGB and RGBA textures: OpenGL takes GL_BGR and
// GL_BGRA as pixel layouts only.
TEST_F(ImageGLTest, BgrImagesUploadAsRgbTextures)
{
    ASSERT_TRUE(GL_ARB_texture_cube_map_Flag);
    for (int format : { PF_BGR, PF_BGRA }) {
        for (bool cube : { false, true }) {
            for (bool mipmaps : { false, true }) {
                SCOPED_TRACE(std::string(pixelFormatName(format)) + (cube ? " cube" : " 2-D")
                    + (mipmaps ? " with mipmaps" : ""));
                // With a second argument of 0, this is 3 for PF_BGR and 4 for PF_BGRA.
                const int bytes = pixelFormatBytes(format, 0);
                std::unique_ptr<Image2D> owned(new Image2D);
                Image2D& picture = *owned;
                // Declaration order matters: cubeMap and then face are destroyed before owned
                // deletes the picture, so no reference outlives it.
                Ref face(owned.get());
                picture.allocate(2, 2, format);
                for (int p = 0; p < 4; ++p) {
                    uint8_t* pixel = picture.getPixels() + p * bytes;
                    // Memory order is blue, green, red, so a correct upload reads back as red 200
                    // + p, green 100 + p and blue 10 + p.
                    pixel[0] = uint8_t(10 + p); // blue first
                    pixel[1] = uint8_t(100 + p);
                    pixel[2] = uint8_t(200 + p);
                    if (bytes == 4)
                        pixel[3] = uint8_t(50 + p);
                }
                ImageState state = nearest();
                if (mipmaps)
                    state.setMinFilter(GL_NEAREST_MIPMAP_NEAREST);
                std::unique_ptr<CubeMapImage> cubeMap;
                Image* image = &picture;
                GLenum target = GL_TEXTURE_2D, readTarget = GL_TEXTURE_2D;
                if (cube) {
                    cubeMap.reset(new CubeMapImage);
                    // The same picture fills all six faces, so reading the +Z face checks the same
                    // conversion as the 2-D case.
                    for (int i = 0; i < 6; ++i)
                        cubeMap->setFace(i, face);
                    image = cubeMap.get();
                    target = GL_TEXTURE_CUBE_MAP;
                    readTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_Z;
                }
                image->setState(state);
                ASSERT_TRUE(image->create());
                glBindTexture(target, image->getTexture());
                uint8_t texels[2 * 2 * 4] = {};
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                // The data is read as RGBA whatever was uploaded, so a BGR texture must report
                // alpha 255.
                glGetTexImage(readTarget, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
                for (int p = 0; p < 4; ++p) {
                    EXPECT_EQ(texels[4 * p + 0], 200 + p) << p;
                    EXPECT_EQ(texels[4 * p + 1], 100 + p) << p;
                    EXPECT_EQ(texels[4 * p + 2], 10 + p) << p;
                    EXPECT_EQ(texels[4 * p + 3], bytes == 4 ? 50 + p : 255) << p;
                }
                glBindTexture(target, 0);
                EXPECT_TRUE(takeGLErrors().empty());
            }
        }
    }
}
