/*
 * Runs the show's application. The constructor turns "setup.ini" into window settings. init brings
 * up the archive, the registries, the scripts, the warm-up and the music behind the loading
 * screen, and each update then moves the show clock and the timeline before render draws them. The
 * open archive lives only through start-up: it is handed to the mesh and image registries and to
 * the loaders, then detached and deleted by closeArchive before init returns. A failed start-up
 * runs shutdown at once, which stops the audio and empties every registry it may have filled.
 */
#include "demo/DemoApp.h"

#include "core/ArchivePassword.h"
#include "core/DataArchive.h"
#include "core/Logger.h"
#include "demo/MusicPosition.h"
#include "demo/SetupFile.h"
#include "demo/TimelineWarmUp.h"
#include "effects/EffectMgr.h"
#include "effects/EffectScriptLoader.h"
#include "mesh/MeshMgr.h"
#include "particles/ParticleSystemMgr.h"
#include "platform/FileOpen.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "render/CameraMgr.h"
#include "render/DepthMap.h"
#include "render/Font.h"
#include "render/Image.h"
#include "render/ImageMgr.h"
#include "render/OverlayProjection.h"
#include "render/PBufferImage.h"
#include "render/PixelFormat.h"
#include "render/RenderTargetMgr.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "sg/SceneMgr.h"
#include "sg/special/LensFlare.h"

#include <GL/gl.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// The loading screen the scripts' progress callback draws on.
LoadingScreen loadingScreen;

constexpr GLenum DEPTH_COMPONENT24 = 0x81A6;

// Images whose textures are made before the show starts, in this order.
const char* const earlyTextures[] = {"PointLightAttenuation1D", "fireandsmoke", "SpotLightCubeMap"};

// Passes the text as data, not as a format, so a '%' in it prints as it is.
void log(const char* text)
{
    Logger::instance->printf("%s", text);
}

// The effect script, from the archive or else from disk.
const char* const TIMELINE_SCRIPT = "data\\effect\\demo.effect";

// DEMO_WARM_UP=0 starts the show without drawing its first frames
// beforehand (for tests and benches).
bool warmUpWanted()
{
    const char* setting = std::getenv("DEMO_WARM_UP");
    // Only the exact value "0" turns the warm-up off; an unset variable, an empty value or "00"
    // all keep it.
    return !setting || std::string(setting) != "0";
}

void clearBuffers()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace

DemoApp::DemoApp()
{
    bool found = readSetup();
    // Without a readable "setup.ini" the default title and credits are used; credits from the file
    // have their backslash-n pairs turned into line breaks.
    AppSettings shown(found ? title : DEFAULT_TITLE, 640, 480, 32, 32, 8, 0, false, true);
    shown.credits = found ? SetupFile::expandLineBreaks(credits) : DEFAULT_CREDITS;
    shown.refreshRate = -1;
    setSettings(shown);
}

DemoApp::~DemoApp() = default;

bool DemoApp::readSetup()
{
    SetupFile setup;
    // The fields keep their earlier values when the file cannot be opened or fails to parse, since
    // SetupFile::read returns false in both cases.
    if (!setup.read(SETUP_FILE))
        return false;
    title = setup.title;
    credits = setup.credits;
    music = setup.music;
    archive = setup.archive;
    return true;
}

bool DemoApp::init()
{
    // Start-up stops at its first failing step, and every such step has already shown its own
    // message box.
    if (startUp())
        return true;
    // What a failed start-up made goes now, while the context is current and
    // the log open, not with the registries after main.
    shutdown();
    return false;
}

bool DemoApp::startUp()
{
    log("initiate demo system");
    // Without pbuffer support, start-up fails before any archive or registry is touched.
    if (!PBufferImage::isSupported()) {
        platform::messageBox(window, "Needs WGL extensions: WGL_ARB_pbuffer, WGL_ARB_render_texture", "ERROR",
                             platform::MessageIcon::Error);
        return false;
    }

    log("check if data archive is present");
    // A missing or unopenable archive is not an error: data becomes null, the shader script is
    // then read from disk and the music from its resolved path.
    DataArchive* data = new DataArchive;
    if (!data->open(archive, archivePassword())) {
        log("data archive is __not__ present");
        delete data;
        data = nullptr;
    } else {
        log("using data archive");
    }

    // The registries get their readers, search paths and the archive (or null) before any script
    // loads through them.
    MeshMgr& meshes = *MeshMgr::instance;
    meshes.registerDefaults();
    meshes.addSearchPath("data\\obj\\");
    meshes.setArchive(data);

    ImageMgr& images = *ImageMgr::instance;
    images.registerReaders();
    images.addSearchPath("data\\art\\");
    images.addSearchPath("data\\fnt\\");
    images.setArchive(data);

    // The 256 by 256 depth image is registered under its name and alias, so it is already in the
    // image registry when the scripts load.
    DepthMap* shadowImage = new DepthMap(DEPTH_COMPONENT24);
    shadowImage->setName("ShadowImage.small");
    shadowImage->setAlias("256x256 ShadowImage");
    shadowImage->allocate(256, 256, PF_DEPTH_COMPONENT);
    images.addImage(shadowImage);

    ShaderMgr::resetStateLocks();

    log("setup loading screen");
    // The loading screen must be set up before loadScripts, because the loaders call
    // loadingProgress, which draws on it.
    setupLoadingScreen();

    // On failure, loadScripts has already closed the archive and released the loading screen
    // itself.
    if (!loadScripts(data))
        return false;

    // When audio fails, the archive and loading screen are given up here, as loadScripts does on
    // its own failures.
    if (!platform::audioInit(1, 44100, window) || !platform::audioStart()) {
        platform::messageBox(nullptr, "Unable to initiate Sound System", "ERROR", platform::MessageIcon::Error);
        closeArchive(data);
        loadingScreen.release();
        return false;
    }
    // The music is read before closeArchive because it may come from the archive. A music failure
    // shows a message, but start-up still succeeds with sample left 0.
    startMusic(data);

    closeArchive(data);
    loadingScreen.release();
    clearBuffers();
    return true;
}

// data is taken by reference so that the closeArchive on a failure also nulls the caller's
// pointer.
bool DemoApp::loadScripts(DataArchive*& data)
{
    try {
        ShaderLoader shaders;
        log("loading from disk");
        if (data)
            shaders.loadFromArchive("data\\shader\\demo.shader", data, loadingProgress);
        else
            shaders.load("data\\shader\\demo.shader", loadingProgress);

        // Each found image gets its texture made now, in earlyTextures order, before the
        // lens-flare images and the timeline; a name the registry does not find is skipped.
        Ref early[sizeof earlyTextures / sizeof earlyTextures[0]];
        for (size_t i = 0; i < sizeof earlyTextures / sizeof earlyTextures[0]; ++i) {
            early[i] = ImageMgr::instance->findImage(earlyTextures[i]);
            if (Image* image = early[i].as<Image>())
                image->create();
        }

        SG::LensFlare::loadImages();

        // The timeline loads after the shaders and textures, and the font after it. The warm-up
        // comes last, so it draws with everything loaded.
        loadTimeline(data);
        Font::instance->load();

        // The effects and scenes are put back as loaded afterwards.
        if (warmUpWanted())
            TimelineWarmUp::warmUp(*EffectMgr::instance);
        return true;
    } catch (const std::runtime_error& error) {
        closeArchive(data);
        loadingScreen.release();
        platform::messageBox(window, error.what(), "SCRIPTING ERROR", platform::MessageIcon::Error);
    } catch (...) {
        closeArchive(data);
        loadingScreen.release();
        platform::messageBox(window, "UNKNOWN EXCEPTION", "EXCEPTION CATCHED", platform::MessageIcon::Error);
    }
    return false;
}

void DemoApp::loadTimeline(DataArchive* data)
{
    EffectScriptLoader effects;
    effects.setArchive(data);
    EffectMgr::instance->copyRenderTargets();
    // Throws std::runtime_error on a script error, which loadScripts catches.
    effects.load(TIMELINE_SCRIPT, loadingProgress);

    EffectMgr& timeline = *EffectMgr::instance;
    timeline.initAll();
    timeline.setKeepExpired(true);
    // The show clock starts at the timeline's start and ends after its end: with a start of 12 s,
    // an elapsed time of 0 gives a show time of 12.
    clock.timeOffset = timeline.getStart();
    clock.endTime = timeline.getEnd();
}

void DemoApp::startMusic(DataArchive* data)
{
    char* bytes = nullptr;
    std::size_t size = 0;
    // The archive copy is tried first. With no archive, a failed read or bytes that do not load,
    // the file at the resolved music path is tried instead.
    if (data && !music.empty() && data->readFile(music, bytes, size)) {
        sample = platform::audioSampleLoad(bytes, size, 1);
        delete[] bytes;
    }
    if (!sample && !music.empty())
        sample = platform::audioSampleLoadFile(platform::resolvePath(music).c_str(), 1);

    // A sample whose info cannot be read also counts as a failure.
    if (sample && platform::audioSampleGetInfo(sample, sampleInfo)) {
        channel = platform::audioSampleGetChannel(sample);
        platform::audioChannelSetAttributes(channel, int(sampleInfo.frequency), 100, -101);
        platform::audioChannelPlay(channel, true);
        // The music starts at the clock's start: for 44100 Hz 16-bit stereo at 2.5 s, 110250
        // frames of 4 bytes give byte 441000.
        platform::audioChannelSetPosition(channel, musicBytePosition(sampleInfo, clock.timeOffset));
        return;
    }
    // After a failure sample and channel are 0, so update never seeks and shutdown neither stops
    // nor frees anything.
    if (sample)
        platform::audioSampleFree(sample);
    sample = 0;
    platform::audioFree();
    platform::messageBox(nullptr, "Unable to load music", "ERROR", platform::MessageIcon::Error);
}

// Detaches the archive from both registries even when data is null, then closes and deletes it and
// nulls the caller's pointer; a second call only detaches again.
void DemoApp::closeArchive(DataArchive*& data)
{
    // The registries must not keep an archive that is about to go.
    ImageMgr::instance->setArchive(nullptr);
    MeshMgr::instance->setArchive(nullptr);
    if (!data)
        return;
    data->close();
    delete data;
    data = nullptr;
}

void DemoApp::setupLoadingScreen()
{
    // The cleared first frame is presented only when dc and rc are both set.
    loadingScreen.setup(dc && rc);
}

// Static so that it can be handed to the loaders as a plain function; it draws on the file-level
// loading screen.
void DemoApp::loadingProgress()
{
    loadingScreen.progress();
}

void DemoApp::seekMusic(float showTime)
{
    // The channel is paused while its position moves to the new show time's byte, then resumed.
    platform::audioChannelPause(channel);
    platform::audioChannelSetPosition(channel, musicBytePosition(sampleInfo, showTime));
    platform::audioChannelPlay(channel, false);
}

void DemoApp::update(float dt)
{
    // Seeking changes only the clock's offset, and the show time then comes from the same elapsed
    // seconds; the music follows it only while a sample is loaded.
    bool seeking = clock.seek(dt, isKeyDown(platform::VK_LEFT), isKeyDown(platform::VK_RIGHT),
                              isKeyDown(platform::VK_SHIFT));
    float showTime = clock.showTime(elapsedSeconds);
    if (seeking && sample)
        seekMusic(showTime);

    frameLog.write(showTime, dt);

    // The image registry gets this frame's show time before the timeline updates.
    ImageMgr::instance->currentTime = showTime;
    EffectMgr::instance->update(showTime);

    // The window is asked to close once the show time is strictly past the end.
    if (clock.ended(showTime))
        platform::postMessage(window, platform::MSG_CLOSE, 0, 0);

    // When both keys are down, '1' wins.
    if (isKeyDown(platform::VK_1))
        showStats = true;
    else if (isKeyDown(platform::VK_2))
        showStats = false;
}

void DemoApp::render()
{
    EffectMgr::instance->render();
    if (!showStats)
        return;
    // Only the enable bits are pushed, so lighting, depth test and colour material return to their
    // earlier state after the overlay.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    beginOverlayProjection(0.0, 640.0, 0.0, 480.0, 0.0, 1.0);
    Font& font = *Font::instance;
    font.begin();
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 1.0f);
    // The printed time equals the show time, offset plus elapsed seconds; a frame time of 0.02 s
    // prints FPS 50.00.
    font.printf(0.0f, 448.0f, "FPS %4.2f Time %3.3f", 1.0 / frameSeconds, clock.timeOffset + elapsedSeconds);
    font.end();
    endOverlayProjection();
    glPopAttrib();
}

void DemoApp::resize(int width, int height)
{
    EffectMgr::instance->setScreenSize(width, height);
    EffectMgr::instance->setViewport(0, 0, width, height);
}

bool DemoApp::shutdown()
{
    // Channel and sample are zeroed after stopping and freeing, so a second call stops and frees
    // nothing again.
    if (channel)
        platform::audioChannelStop(channel);
    channel = 0;
    if (sample) {
        platform::audioSampleFree(sample);
        platform::audioFree();
    }
    sample = 0;
    Font::instance->release();
    // The effects are cleared before the scenes, meshes and other registries, and the image
    // registry is cleared last.
    EffectMgr::instance->clear();
    SG::SceneMgr::instance->clear();
    ParticleSystemMgr::instance->clear();
    MeshMgr::instance->clear();
    CameraMgr::instance->clear();
    SG::LensFlare::releaseImages();
    ShaderMgr::instance->clear();
    RenderTargetMgr::instance->clear();
    ImageMgr::instance->clear();
    return true;
}
