// Writes the sample show's generated assets into the show folder and, given
// a second folder, packs the show into the password archive there.
#include "EffectPictures.h"
#include "ClosingPictures.h"
#include "CrateObject.h"
#include "DeformShapes.h"
#include "FlarePictures.h"
#include "FloorMesh.h"
#include "FontPicture.h"
#include "KnotMesh.h"
#include "LightingMaps.h"
#include "LoadingPicture.h"
#include "MotionMeshes.h"
#include "Music.h"
#include "ParticleSprites.h"
#include "Picture.h"
#include "PictureWriter.h"
#include "ShowArchive.h"
#include "NodeMeshes.h"
#include "ShadowMeshes.h"
#include "ShowSetup.h"
#include "TextRenderer.h"
#include "Textures.h"
#include "TorusMesh.h"
#include "WavWriter.h"

#include "core/ArchivePassword.h"
#include "video/AviWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Fixed system font paths. makeFont and makeTextFadePicture check ok(), so a missing font ends the
// run there.
const char* const FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const TITLE_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

enum class FileKind { Tga, Png };

// The art textures: file under the show folder, size, channels, pattern.
struct Texture {
    const char* file;
    int side;
    int channels;
    FileKind kind;
    void (*draw)(Picture&);
};
// Each entry is drawn into a square picture, side by side pixels with the given channel count, and
// written as TGA or PNG according to its kind. The first failing write stops the remaining
// textures.
const Texture TEXTURES[] = {
    {"data/art/plasma.tga", 256, 3, FileKind::Tga, drawPlasma},
    {"data/art/flare.png", 64, 4, FileKind::Png, drawFlare},
    {"data/art/tiles.tga", 64, 4, FileKind::Tga, drawTiles},
    {"data/art/brush.png", 64, 4, FileKind::Png, drawBrush},
    {"data/art/dissolve.png", 256, 4, FileKind::Png, drawDissolve},
    {"data/art/attenuation.png", 64, 3, FileKind::Png, drawAttenuation},
    {"data/art/spot.png", 64, 3, FileKind::Png, drawSpotCone},
    {"data/art/bumps.png", 256, 3, FileKind::Png, drawBumpNormals},
    {"data/art/particle_fire.png", 64, 4, FileKind::Png, drawFireSprite},
    {"data/art/particle_spark.png", 64, 4, FileKind::Png, drawSparkSprite},
    {"data/art/particle_smoke.png", 64, 4, FileKind::Png, drawSmokeSprite},
    {"data/art/lensflare1.png", 64, 4, FileKind::Png, drawFlareGlow},
    {"data/art/lensflare2.png", 64, 4, FileKind::Png, drawFlareRing},
    {"data/art/lensflare3.png", 64, 4, FileKind::Png, drawFlareStar},
    {"data/art/lensflare4.png", 64, 4, FileKind::Png, drawFlareHexagon},
    {"data/art/lensflare5.png", 64, 4, FileKind::Png, drawFlareDisc},
    {"data/art/lensflare6.png", 64, 4, FileKind::Png, drawFlareHalo},
    {"data/art/emblem.png", 128, 3, FileKind::Png, drawEmblem},
};

bool makeFolders(const std::string& showDir)
{
    std::error_code error;
    // Creates data/art, data/fnt and data/obj, which the texture, font and mesh writers write into
    // without making them first.
    for (const char* folder : {"data/art", "data/fnt", "data/obj"})
        std::filesystem::create_directories(showDir + "/" + folder, error);
    if (error)
        std::fprintf(stderr, "showgen: cannot make the data folders in %s\n", showDir.c_str());
    return !error;
}

bool makeTextures(const std::string& showDir)
{
    for (const Texture& t : TEXTURES) {
        Picture picture(t.side, t.side, t.channels);
        t.draw(picture);
        std::string path = showDir + "/" + t.file;
        // writeTga and writePng print their own message, so a failure here only returns.
        if (!(t.kind == FileKind::Tga ? writeTga(path, picture) : writePng(path, picture)))
            return false;
    }
    return true;
}

// The depth half of the point lights' attenuation: one row.
bool makeAttenuationDepth(const std::string& showDir)
{
    // A 64 by 1 RGB strip, written next to the 64 by 64 attenuation texture.
    Picture picture(64, 1, 3);
    drawAttenuationDepth(picture);
    return writePng(showDir + "/data/art/attenuation_z.png", picture);
}

bool makeFont(const std::string& showDir)
{
    TextRenderer text(FONT_FILE);
    Picture picture(FONT_PICTURE_SIDE, FONT_PICTURE_SIDE, 4);
    // Short-circuit evaluation means a font that failed to open skips both drawing and writing.
    return text.ok() && drawFontPicture(text, picture) && writePng(showDir + "/data/fnt/font.png", picture);
}

bool makeTextFadePicture(const std::string& showDir)
{
    TextRenderer text(TITLE_FONT_FILE);
    Picture picture(256, 256, 4);
    // The title font, at 40 by 40 pixels per em, renders the word EFFECTS into a 256 by 256 RGBA
    // picture.
    return text.ok() && text.setSize(40, 40) && drawTextFade(text, "EFFECTS", picture) &&
           writePng(showDir + "/data/art/textfade.png", picture);
}

bool makeLoadingPicture(const std::string& showDir, const std::string& title)
{
    TextRenderer text(TITLE_FONT_FILE);
    // The picture has three channels because writeJpeg takes RGB pictures only.
    Picture picture(LOADING_WIDTH, LOADING_HEIGHT, 3);
    // In the show folder's root for the disk, and under data/art/ too, where
    // the image registry looks pictures up in the archive.
    return drawLoadingPicture(text, title, picture) && writeJpeg(showDir + "/demo_loading.jpg", picture, 90) &&
           writeJpeg(showDir + "/data/art/demo_loading.jpg", picture, 90);
}

bool makeMusic(const std::string& showDir, std::string music)
{
    // Backslashes become '/', the same rewrite archiveEntries applies, so the WAV lands where the
    // archive looks for it.
    for (char& c : music)
        if (c == '\\')
            c = '/';
    std::filesystem::path path = std::filesystem::path(showDir) / music;
    std::error_code error;
    // The music's parent folders are made here, since makeFolders creates only the data folders.
    std::filesystem::create_directories(path.parent_path(), error);
    return !error && writeWav(path.string(), synthesiseMusic(), MUSIC_CHANNELS, MUSIC_RATE);
}

// The Stream effect reads its video from disk, also beside the archive.
const char* const VIDEO_FILE = "data/video/demo.avi";

bool makeVideo(const std::string& showDir)
{
    aviwriter::VideoOptions options;
    // 96 MPEG-4 frames with a key frame every 12. The other VideoOptions fields keep their
    // defaults.
    options.frames = 96;
    options.codec = aviwriter::Codec::Mpeg4;
    options.keyInterval = 12;
    std::error_code error;
    std::filesystem::create_directories(showDir + "/data/video", error);
    return !error && aviwriter::writeNumberedVideo(showDir + "/" + VIDEO_FILE, options);
}

bool copyVideo(const std::string& showDir, const std::string& archiveDir)
{
    std::error_code error;
    std::filesystem::create_directories(archiveDir + "/data/video", error);
    // The video is copied next to the archive instead of being packed. overwrite_existing lets a
    // rerun replace an earlier copy.
    std::filesystem::copy_file(showDir + "/" + VIDEO_FILE, archiveDir + "/" + VIDEO_FILE,
        std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 for any failed step, 0 for success.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: showgen <show folder> [<archive show folder>]\n");
        return 2;
    }
    const std::string showDir = argv[1];
    ShowSetup setup;
    // setup.ini must exist and name the music. An empty title falls back to "Demo" for the loading
    // picture.
    if (!setup.read(showDir + "/setup.ini") || setup.music.empty()) {
        std::fprintf(stderr, "showgen: %s/setup.ini names no music\n", showDir.c_str());
        return 1;
    }
    // The steps run in this order, and the first failure stops the rest. makeFolders comes first
    // because the later writers expect the data folders to exist.
    if (!makeFolders(showDir) || !makeTextures(showDir) || !makeFont(showDir) || !makeTextFadePicture(showDir)
        || !makeLoadingPicture(showDir, setup.title.empty() ? "Demo" : setup.title)
        || !makeMusic(showDir, setup.music) || !makeVideo(showDir) || !writeTorus(showDir + "/" + TORUS_FILE)
        || !writeCrate(showDir + "/" + CRATE_FILE) || !makeAttenuationDepth(showDir)
        || !writeKnot(showDir + "/" + KNOT_FILE) || !writeFloor(showDir + "/" + FLOOR_FILE)
        || !writeShadowMeshes(showDir) || !writeDeformShapes(showDir) || !writeMotionMeshes(showDir)
        || !writeNodeMeshes(showDir))
        return 1;
    // Packing reads the files just written, so it runs only after every generation step has
    // succeeded. The video is copied only after the archive is complete.
    if (argc == 3 && (!packShow(showDir, argv[2], archivePassword()) || !copyVideo(showDir, argv[2])))
        return 1;
    return 0;
}
