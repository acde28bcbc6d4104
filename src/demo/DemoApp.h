#pragma once

#include "app/Application.h"
#include "core/ScriptReader.h"
#include "demo/FrameLog.h"
#include "demo/LoadingScreen.h"
#include "demo/ShowClock.h"
#include "platform/Audio.h"

#include <string>

class DataArchive;

// The application that plays the show: reads "setup.ini", starts every
// registry and loader behind the loading screen, plays the music in step
// with the show clock, seeks on the arrow keys, shows the frame-rate
// overlay on '1' (hidden on '2') and closes once the show has ended.
class DemoApp : public Application, public ScriptReader {
public:
    static constexpr const char* SETUP_FILE = "setup.ini";
    static constexpr const char* DEFAULT_TITLE = "Demo";
    static constexpr const char* DEFAULT_CREDITS = "A real-time demo.\nCode, pictures and music\nmade by its own tools.";

    DemoApp();
    ~DemoApp() override;

    // False when "setup.ini" cannot be opened.
    bool readSetup();

    bool init() override;
    bool shutdown() override;
    void render() override;
    void update(float frameSeconds) override;
    void resize(int width, int height) override;

    void setupLoadingScreen();
    // The scripts' progress callback: one more tile of the loading screen.
    static void loadingProgress();

    const AppSettings& getSettings() const { return settings; }
    const std::string& getMusic() const { return music; }
    const std::string& getArchive() const { return archive; }

private:
    // The start-up steps of init; false at the first that fails.
    bool startUp();
    bool loadScripts(DataArchive*& data);
    // The effect script, its effects initialised; throws as the loaders do.
    void loadTimeline(DataArchive* data);
    void startMusic(DataArchive* data);
    void closeArchive(DataArchive*& data);
    void seekMusic(float showTime);

    std::string title;
    std::string credits;
    std::string music;
    std::string archive;
    platform::AudioSample sample = 0;
    platform::AudioChannel channel = 0;
    platform::AudioSampleInfo sampleInfo;
    bool showStats = false;
    ShowClock clock;
    FrameLog frameLog;
};
