/*
 * Exercises Application end to end: the settings defaults, the run lifecycle (resize, init,
 * frames, shutdown, window and context teardown, quit), the window procedure's handling of size,
 * character and close messages, the setup dialog driven through its own procedure, the default
 * OpenGL state with its swap-interval log lines, and full-screen mode changes. TestApp records
 * every framework callback into events, together with what held at shutdown. The ApplicationTest
 * fixture moves each test into a temporary folder, closes the global logger and empties the
 * platform message queue, so every test starts with no stale messages and reads its own
 * "application.log". File-scope variables carry state into the dialog procedure and the
 * swap-control fakes, because those are free functions the framework calls back.
 */
#include "app/Application.h"

#include "app/Extensions.h"
#include "app/ModeList.h"
#include "core/Logger.h"
#include "platform/DisplayMode.h"
#include "platform/SetupDialog.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// Linear search from index from; returns the first matching index or npos. For lines
// {"a","b","a"}, line "a" and from 1, it returns 2.
size_t indexOf(const std::vector<std::string>& lines, const std::string& line, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line)
            return i;
    return std::string::npos;
}

// Peeks until the queue reports nothing, so messages left by window creation or an earlier test
// cannot reach the next check.
void drainMessages()
{
    platform::Message message;
    while (platform::peekMessage(message)) {
    }
}

// Records what the framework calls, and what held at the time.
class TestApp : public Application {
public:
    // Settings go through setSettings, so whatever it copies (credits, refreshRate) can be checked
    // through currentSettings.
    explicit TestApp(const AppSettings& appSettings) { setSettings(appSettings); }

    // Every callback in call order; resize entries carry their size, e.g. "resize 320x240".
    std::vector<std::string> events;
    // One entry per update, holding the seconds passed in; its size is the frame count.
    std::vector<float> frameTimes;
    // Runs inside init, before initResult is returned, so a test can post messages or stall during
    // loading.
    std::function<void(TestApp&)> onInit;
    bool initResult = true;
    // When the frame count equals this, a close is posted; a value of zero or less never matches,
    // so no close is posted.
    int closeAfterFrames = 3;
    int shutdowns = 0;
    // The three AtShutdown fields are snapshots taken inside shutdown, letting tests prove
    // shutdown ran before the context and window were torn down.
    bool contextCurrentAtShutdown = false;
    bool windowAliveAtShutdown = false;
    double elapsedAtShutdown = 0.0;

    bool init() override
    {
        events.push_back("init");
        // The hook runs before the result is returned, so its effects happen even when init
        // reports failure.
        if (onInit)
            onInit(*this);
        return initResult;
    }
    bool shutdown() override
    {
        ++shutdowns;
        events.push_back("shutdown");
        // False when no context exists; otherwise the context must be current on this window's
        // device context.
        contextCurrentAtShutdown = rc && platform::currentContext() == rc && platform::currentDC() == dc;
        windowAliveAtShutdown = platform::isWindow(window);
        elapsedAtShutdown = elapsedSeconds;
        return true;
    }
    void render() override { events.push_back("render"); }
    void update(float seconds) override
    {
        events.push_back("update");
        frameTimes.push_back(seconds);
        // The close is posted, not sent, so the current frame still renders: with closeAfterFrames
        // 3 the events hold 3 updates and 3 renders.
        if (int(frameTimes.size()) == closeAfterFrames)
            platform::postMessage(window, platform::MSG_CLOSE, 0, 0);
    }
    void resize(int width, int height) override
    {
        events.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }

    // Accessors exposing the protected window, context, settings and vsync flag to the tests.
    platform::Window* windowHandle() const { return window; }
    platform::RenderContext* contextHandle() const { return rc; }
    const AppSettings& currentSettings() const { return settings; }
    void setVsync(bool on) { vsync = on; }
};

AppSettings windowedSettings()
{
    // Arguments in order: title, 320x240, colour 32, depth 32, stencil 8, accumulation 0,
    // windowed, no setup dialog; the stencil 8 is what the log checks look for.
    return AppSettings("App test", 320, 240, 32, 32, 8, 0, false, false);
}

// Each test in a folder of its own, where run writes "application.log".
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Closing the logger first releases any file opened in the previous folder before the
        // working directory changes.
        Logger::instance->close();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        drainMessages();
    }
    void TearDown() override
    {
        // The logger is closed before the old directory is restored, so the log stays in the
        // temporary folder.
        Logger::instance->close();
        drainMessages();
        std::filesystem::current_path(previous);
    }
    std::vector<std::string> logLines()
    {
        // Closing flushes everything written so far before the file is read back.
        Logger::instance->close();
        return splitLines(readWholeFile("application.log"));
    }

    TempDir dir;
    std::filesystem::path previous;
};
} // namespace

TEST(AppSettings, DefaultsAndConstructorOrder)
{
    AppSettings defaults;
    EXPECT_EQ(defaults.title, "Application");
    EXPECT_FALSE(defaults.credits.empty());
    EXPECT_EQ(defaults.width, 640);
    EXPECT_EQ(defaults.height, 480);
    EXPECT_EQ(defaults.colorBits, 32);
    EXPECT_EQ(defaults.depthBits, 32);
    EXPECT_EQ(defaults.stencilBits, 0);
    EXPECT_EQ(defaults.accumBits, 0);
    EXPECT_EQ(defaults.refreshRate, -1);
    EXPECT_FALSE(defaults.fullscreen);
    EXPECT_FALSE(defaults.showSetup);

    // The positional constructor leaves refreshRate at -1 and credits at their default; both are
    // set afterwards.
    AppSettings s("T", 1, 2, 3, 4, 5, 6, true, true);
    EXPECT_EQ(s.title, "T");
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.height, 2);
    EXPECT_EQ(s.colorBits, 3);
    EXPECT_EQ(s.depthBits, 4);
    EXPECT_EQ(s.stencilBits, 5);
    EXPECT_EQ(s.accumBits, 6);
    EXPECT_EQ(s.refreshRate, -1);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.showSetup);

    s.credits = "credits";
    s.refreshRate = 75;
    // Shows that setSettings keeps credits and refreshRate, which the constructor cannot set.
    TestApp app(s);
    EXPECT_EQ(app.currentSettings().credits, "credits");
    EXPECT_EQ(app.currentSettings().refreshRate, 75);
    EXPECT_EQ(app.currentSettings().accumBits, 6);
}

TEST_F(ApplicationTest, CloseCallsShutdownOnceWhileTheContextIsCurrentThenQuits)
{
    TestApp app(windowedSettings());
    // No instance, no parent, empty command line, show flag 1; run returns 0 even when the start
    // fails, so startFailed is checked separately.
    EXPECT_EQ(app.run(nullptr, nullptr, "", 1), 0);
    EXPECT_FALSE(app.startFailed());

    EXPECT_EQ(app.shutdowns, 1);
    EXPECT_TRUE(app.contextCurrentAtShutdown);
    EXPECT_TRUE(app.windowAliveAtShutdown);
    // Destroyed afterwards: the context released, the window gone.
    EXPECT_EQ(app.contextHandle(), nullptr);
    EXPECT_EQ(platform::currentContext(), nullptr);
    EXPECT_FALSE(platform::isWindow(app.windowHandle()));

    // resize and init first, frames until the close, none after it.
    ASSERT_GE(app.events.size(), 2u);
    EXPECT_EQ(app.events[0], "resize 320x240");
    EXPECT_EQ(app.events[1], "init");
    auto shutdown = std::find(app.events.begin(), app.events.end(), "shutdown");
    ASSERT_NE(shutdown, app.events.end());
    // shutdown must be the last event: no update or render is recorded after it.
    EXPECT_EQ(shutdown + 1, app.events.end());
    EXPECT_EQ(std::count(app.events.begin(), app.events.end(), "update"), 3);
    EXPECT_EQ(std::count(app.events.begin(), app.events.end(), "render"), 3);

    std::vector<std::string> log = logLines();
    // Offsets are relative to the opening OpenGL header: +1 and +7 bracket the Buffers block,
    // +2..+5 echo the requested bits, +6 is the obtained format, +8..+16 the Driver block with its
    // two extension lines, +17 the closing header.
    size_t opengl = indexOf(log, "--==[OpenGL]==--");
    ASSERT_NE(opengl, std::string::npos);
    const std::string buffers[] = {"\t--==[Buffers]==--", "\t\tColor       : 32", "\t\tDepth       : 32",
                                   "\t\tStencil     : 8", "\t\tAccumulation: 0"};
    for (size_t i = 0; i < std::size(buffers); ++i)
        EXPECT_EQ(log[opengl + 1 + i], buffers[i]);
    // Only the prefix and the stencil figure are fixed; the other obtained bit counts depend on
    // the driver.
    EXPECT_EQ(log[opengl + 6].rfind("\t\tObtained    : color ", 0), 0u) << log[opengl + 6];
    EXPECT_NE(log[opengl + 6].find(" stencil 8 "), std::string::npos) << log[opengl + 6];
    EXPECT_EQ(log[opengl + 7], "\t--==[Buffers]==--");
    EXPECT_EQ(log[opengl + 8], "\t--==[Driver]==--");
    EXPECT_EQ(log[opengl + 9].rfind("\t\tVendor: ", 0), 0u);
    EXPECT_EQ(log[opengl + 10].rfind("\t\tVersion: ", 0), 0u);
    EXPECT_EQ(log[opengl + 11].rfind("\t\tRenderer: ", 0), 0u);
    EXPECT_EQ(log[opengl + 12], "\t\t--==[Extensions GL/WGL]==--");
    EXPECT_NE(log[opengl + 13].find("GL_ARB_"), std::string::npos);
    EXPECT_NE(log[opengl + 14].find("WGL_EXT_swap_control"), std::string::npos);
    EXPECT_EQ(log[opengl + 15], "\t\t--==[Extensions GL/WGL]==--");
    EXPECT_EQ(log[opengl + 16], "\t--==[Driver]==--");
    EXPECT_EQ(log[opengl + 17], "--==[OpenGL]==--");
    // The interval asked for is 0; whether the driver takes it depends on the display.
    auto swap = std::find_if(log.begin(), log.end(),
                             [](const std::string& line) { return line.rfind("Setting Swap Interval: ", 0) == 0; });
    ASSERT_NE(swap, log.end());
    EXPECT_EQ(swap->find("not available"), std::string::npos) << *swap;
}

TEST_F(ApplicationTest, WindowProcedureOrderOfConsequences)
{
    TestApp app(windowedSettings());
    // Window creation without run: no init or frames, only the window procedure under test.
    ASSERT_TRUE(app.createWindow(nullptr, nullptr, 1));
    platform::Window* window = app.windowHandle();
    drainMessages();

    // A size message reaches the settings and resize.
    platform::sendMessage(window, platform::MSG_SIZE, 0, intptr_t(200 | (100 << 16)));
    EXPECT_EQ(app.currentSettings().width, 200);
    EXPECT_EQ(app.currentSettings().height, 100);
    EXPECT_EQ(app.events.back(), "resize 200x100");

    // A character without Escape held closes nothing.
    platform::sendMessage(window, platform::MSG_CHAR, 'a', 0);
    platform::Message message;
    // Each queued message is inspected; none may be a close request caused by the plain character.
    while (platform::peekMessage(message))
        EXPECT_NE(message.id, unsigned(platform::MSG_CLOSE));

    // Sent synchronously, so shutdown and teardown have finished when sendMessage returns and the
    // checks can follow at once.
    platform::sendMessage(window, platform::MSG_CLOSE, 0, 0);
    EXPECT_EQ(app.shutdowns, 1);
    EXPECT_TRUE(app.contextCurrentAtShutdown);
    EXPECT_TRUE(app.windowAliveAtShutdown);
    EXPECT_FALSE(platform::isWindow(window));
    EXPECT_EQ(app.contextHandle(), nullptr);
    EXPECT_EQ(platform::currentContext(), nullptr);

    bool quit = false;
    // A quit must be queued by the close; draining the queue must not run shutdown a second time.
    while (platform::peekMessage(message))
        quit = quit || message.id == platform::MSG_QUIT;
    EXPECT_TRUE(quit);
    EXPECT_EQ(app.shutdowns, 1);
}

TEST_F(ApplicationTest, NullCreationParameterFailsTheWindow)
{
    platform::WindowDesc desc;
    // A default WindowDesc with the real procedure but a null creation parameter must fail to
    // create a window.
    EXPECT_EQ(platform::createWindow(desc, Application::wndProc, nullptr), nullptr);
}

TEST_F(ApplicationTest, NoFrameRunsWhileMessagesWait)
{
    TestApp app(windowedSettings());
    app.closeAfterFrames = 1;
    // Twenty size messages with widths 100 to 119 are queued during init; the last, 100 + 19,
    // gives "resize 119x50".
    app.onInit = [](TestApp& self) {
        for (int i = 0; i < 20; ++i)
            platform::postMessage(self.windowHandle(), platform::MSG_SIZE, 0, intptr_t((100 + i) | (50 << 16)));
    };
    app.run(nullptr, nullptr, "", 1);
    auto firstUpdate = std::find(app.events.begin(), app.events.end(), "update");
    auto lastResize = std::find(app.events.begin(), app.events.end(), "resize 119x50");
    ASSERT_NE(lastResize, app.events.end());
    ASSERT_NE(firstUpdate, app.events.end());
    // Every waiting resize is handled before the first frame, so waiting messages take priority
    // over frames.
    EXPECT_LT(lastResize, firstUpdate);
    EXPECT_EQ(app.currentSettings().width, 119);
}

TEST_F(ApplicationTest, LoadingTimeIsNotShowTime)
{
    TestApp app(windowedSettings());
    app.closeAfterFrames = 4;
    // A 300 ms stall during loading; the first frame time below 0.2 s shows the timer starts after
    // init.
    app.onInit = [](TestApp&) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    app.run(nullptr, nullptr, "", 1);
    ASSERT_EQ(app.frameTimes.size(), 4u);
    EXPECT_LT(app.frameTimes[0], 0.2f);
    double sum = 0.0;
    for (float t : app.frameTimes) {
        EXPECT_GE(t, 0.0f);
        sum += t;
    }
    // The elapsed time at shutdown equals the sum of the frame times, so it counts only frame
    // deltas, not the loading time.
    EXPECT_NEAR(app.elapsedAtShutdown, sum, 1e-4);
}

TEST_F(ApplicationTest, FailingInitDestroysTheWindowWithoutShutdownAndFailsTheStart)
{
    TestApp app(windowedSettings());
    // With init failing, run still returns 0 but reports a failed start, never calls shutdown or
    // runs a frame, and destroys the window.
    app.initResult = false;
    EXPECT_EQ(app.run(nullptr, nullptr, "", 1), 0);
    EXPECT_TRUE(app.startFailed());
    EXPECT_EQ(app.shutdowns, 0);
    EXPECT_TRUE(app.frameTimes.empty());
    EXPECT_FALSE(platform::isWindow(app.windowHandle()));
    EXPECT_EQ(platform::currentContext(), nullptr);
}

TEST_F(ApplicationTest, ContextFailureShowsBoxLogsAndFailsTheStart)
{
    AppSettings settings = windowedSettings();
    // Stderr is captured because message boxes are written there as "MESSAGEBOX [title] text"
    // lines.
    settings.colorBits = 0; // no pixel format has no colour
    TestApp app(settings);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app.run(nullptr, nullptr, "", 1), 0);
    std::string boxes = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(boxes.find("MESSAGEBOX [Error] ChoosePixelFormat() failed\n"), std::string::npos) << boxes;
    EXPECT_TRUE(app.startFailed());
    // Not even the first resize arrives, and no window handle remains.
    EXPECT_TRUE(app.events.empty());
    EXPECT_EQ(app.windowHandle(), nullptr);

    std::vector<std::string> log = logLines();
    size_t opengl = indexOf(log, "--==[OpenGL]==--");
    ASSERT_NE(opengl, std::string::npos);
    ASSERT_LT(opengl + 8, log.size() + 1);
    // The Buffers block still closes normally; the failure line follows it, then the closing
    // OpenGL header.
    EXPECT_EQ(log[opengl + 5], "\t\tAccumulation: 0");
    EXPECT_EQ(log[opengl + 6], "\t--==[Buffers]==--");
    EXPECT_EQ(log[opengl + 7], "\tChoosePixelFormat() FAILED");
    EXPECT_EQ(log[opengl + 8], "--==[OpenGL]==--");
}

TEST_F(ApplicationTest, FailedModeChangeRunsInAWindow)
{
    AppSettings settings = windowedSettings();
    settings.fullscreen = true;
    // The mode change fails, so the run falls back to a window and clears the fullscreen setting.
    settings.width = 1001; // no display has this mode
    settings.height = 701;
    TestApp app(settings);
    app.closeAfterFrames = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app.run(nullptr, nullptr, "", 1), 0);
    std::string boxes = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(boxes.find("MESSAGEBOX [Error] Couldn't change screen resolution.\\nRunning In Windowed Mode.\n"),
              std::string::npos)
        << boxes;
    EXPECT_FALSE(app.startFailed());
    EXPECT_FALSE(app.currentSettings().fullscreen);
    EXPECT_EQ(app.shutdowns, 1);

    std::vector<std::string> log = logLines();
    size_t mode = indexOf(log, "--==[ScreenMode]==--");
    ASSERT_NE(mode, std::string::npos);
    // The block echoes the requested mode: the width and height set here, colorBits 32 and the
    // default refreshRate -1.
    const std::string lines[] = {"\tWidth : 1001", "\tHeight: 701", "\tBPP   : 32", "\tFreq  : -1",
                                 "\tChangeDisplaySettings() FAILED", "--==[ScreenMode]==--"};
    ASSERT_LE(mode + std::size(lines), log.size());
    for (size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(log[mode + 1 + i], lines[i]);
}

// ---- the setup dialog, driven by its own procedure ----

namespace {
// Shared with drivingProc: the command that ends the dialog, and what the combo held after
// initialisation.
int commandToSend = 0;
std::vector<std::string> comboEntries;
// Starts at -2, which neither expected value (1 or -1) matches, so an untouched value fails.
int comboSelection = -2;

intptr_t drivingProc(platform::Dialog* dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // Every message goes to the real procedure first, so on DLG_INITDIALOG the combo is already
    // filled when it is read.
    intptr_t result = Application::setupDialogProc(dialog, message, wParam, lParam);
    if (message == platform::DLG_INITDIALOG) {
        comboEntries.clear();
        char text[64];
        // Reads entries by index until comboGetLBText returns a negative value; the size passed
        // keeps each copy within 64 chars.
        for (int i = 0; platform::comboGetLBText(dialog, platform::IDC_MODELIST, i, text, int(sizeof text)) >= 0; ++i)
            comboEntries.push_back(text);
        comboSelection = platform::comboGetCurSel(dialog, platform::IDC_MODELIST);
        // Other commands are ignored and keep the dialog open.
        EXPECT_EQ(Application::setupDialogProc(dialog, platform::DLG_COMMAND, 4242, 0), 1);
        // The chosen command ends the dialog; dialogBox then returns that command, which the test
        // checks.
        Application::setupDialogProc(dialog, platform::DLG_COMMAND, uintptr_t(commandToSend), 0);
    }
    return result;
}

std::vector<platform::DisplayMode> listedModes()
{
    // Enumerates modes from index 0 until enumDisplayMode fails, keeping only those isListedMode
    // accepts, the filter the dialog list is checked against.
    std::vector<platform::DisplayMode> modes;
    platform::DisplayMode mode;
    for (int i = 0; platform::enumDisplayMode(i, mode); ++i)
        if (isListedMode(mode))
            modes.push_back(mode);
    return modes;
}
} // namespace

TEST_F(ApplicationTest, SetupDialogListsModesAndStoresTheChoice)
{
    const int commands[] = {platform::IDC_FULLSCREEN, platform::IDC_WINDOWED, platform::IDC_REBOOT};
    for (int command : commands) {
        // Reopened on each pass, because logLines closes the logger and the dialog logs a
        // VideoModes block.
        Logger::instance->open("application.log");
        TestApp app(windowedSettings());
        commandToSend = command;
        intptr_t result =
            platform::dialogBox(platform::IDD_SETUP, nullptr, drivingProc, reinterpret_cast<intptr_t>(&app));
        EXPECT_EQ(result, command);

        std::vector<platform::DisplayMode> modes = listedModes();
        ASSERT_EQ(comboEntries.size(), modes.size());
        for (size_t i = 0; i < modes.size(); ++i)
            EXPECT_EQ(comboEntries[i], modeEntryText(modes[i]));
        // The dialog preselects index 1 when at least two modes are listed, else nothing (-1).
        EXPECT_EQ(comboSelection, modes.size() >= 2 ? 1 : -1);

        // The second entry, or with fewer than two the defaults 640x480x32 at 0 Hz.
        platform::DisplayMode expected{640, 480, 32, 0};
        if (modes.size() >= 2)
            expected = modes[1];
        const AppSettings& s = app.currentSettings();
        // IDC_REBOOT leaves the settings unchanged: the width stays 320 and refreshRate stays -1.
        if (command == platform::IDC_REBOOT) {
            EXPECT_EQ(s.width, 320);
            EXPECT_EQ(s.refreshRate, -1);
        } else {
            EXPECT_EQ(s.width, expected.width);
            EXPECT_EQ(s.height, expected.height);
            EXPECT_EQ(s.colorBits, expected.bitsPerPixel);
            EXPECT_EQ(s.refreshRate, expected.frequency);
        }

        std::vector<std::string> log = logLines();
        // One header, one line per listed mode, one footer; 800x600 at 32 bits and 60 Hz would
        // read "\t800x600x32 60 Hz".
        ASSERT_EQ(log.size(), modes.size() + 2);
        EXPECT_EQ(log.front(), "--==[VideoModes]==--");
        EXPECT_EQ(log.back(), "--==[VideoModes]==--");
        for (size_t i = 0; i < modes.size(); ++i) {
            const platform::DisplayMode& m = modes[i];
            EXPECT_EQ(log[i + 1], "\t" + std::to_string(m.width) + "x" + std::to_string(m.height) + "x" +
                                      std::to_string(m.bitsPerPixel) + " " + std::to_string(m.frequency) + " Hz");
        }
    }
}

TEST_F(ApplicationTest, UnknownDialogTemplateFails)
{
    // Template 999 is unknown to the platform layer, so dialogBox returns -1 without running the
    // procedure.
    EXPECT_EQ(platform::dialogBox(999, nullptr, drivingProc, 0), -1);
}

// ---- the default OpenGL state ----

namespace {
int fakeSwapResult = 1;
int fakeInterval = -1;
// Records the interval requested and returns fakeSwapResult, letting a test choose success or
// failure.
int fakeSwapInterval(int interval)
{
    fakeInterval = interval;
    return fakeSwapResult;
}
int fakeGetSwapInterval()
{
    // The getter returns 7, so a 7 in the log shows the interval was read back through this
    // pointer.
    return 7;
}

// The swap-control flag and pointers of a test, put back afterwards.
struct SwapControlOverride {
    // Swaps in the fakes and the chosen flag; the destructor restores the saved values even when
    // an assertion leaves the scope early.
    SwapControlOverride(bool flag)
        : savedFlag(WGL_EXT_swap_control_Flag), savedSwap(wglSwapIntervalEXT), savedGet(wglGetSwapIntervalEXT)
    {
        WGL_EXT_swap_control_Flag = flag ? 1 : 0;
        wglSwapIntervalEXT = fakeSwapInterval;
        wglGetSwapIntervalEXT = fakeGetSwapInterval;
    }
    ~SwapControlOverride()
    {
        WGL_EXT_swap_control_Flag = savedFlag;
        wglSwapIntervalEXT = savedSwap;
        wglGetSwapIntervalEXT = savedGet;
    }
    unsigned char savedFlag;
    PFNWGLSWAPINTERVALEXTPROC savedSwap;
    PFNWGLGETSWAPINTERVALEXTPROC savedGet;
};

std::vector<std::string> initStateLog(TestApp& app, const TempDir& dir)
{
    // Logging goes to a separate file in dir, so the returned lines hold only what initGLState
    // wrote.
    Logger::instance->close();
    std::string path = dir.file("state.log");
    Logger::instance->open(path);
    app.initGLState();
    Logger::instance->close();
    return splitLines(readWholeFile(path));
}
} // namespace

using InitGLState = GLTest;

TEST_F(InitGLState, SetsTheDefaultState)
{
    TestApp app(windowedSettings());
    TempDir dir;
    // Non-default values set first, so each check proves initGLState changed the state rather than
    // found it.
    glDisable(GL_POINT_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT3);
    glClearColor(1, 1, 1, 0);
    initStateLog(app, dir);

    struct Capability {
        GLenum cap;
        bool enabled;
    };
    // Lights 0, 3 and 7 are all expected off, including light 3, which was switched on above.
    const Capability capabilities[] = {
        {GL_POLYGON_SMOOTH, false}, {GL_LINE_SMOOTH, false}, {GL_POINT_SMOOTH, true}, {GL_DEPTH_TEST, true},
        {GL_NORMALIZE, true},       {GL_CULL_FACE, true},    {GL_LIGHTING, false},    {GL_COLOR_MATERIAL, true},
        {GL_LIGHT0, false},         {GL_LIGHT3, false},      {GL_LIGHT7, false},
    };
    for (const Capability& c : capabilities)
        EXPECT_EQ(glIsEnabled(c.cap) == GL_TRUE, c.enabled) << std::hex << c.cap;

    struct Integer {
        GLenum name;
        GLint value;
    };
    const Integer integers[] = {
        {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
        {GL_FOG_HINT, GL_NICEST},
        {GL_POLYGON_SMOOTH_HINT, GL_NICEST},
        {GL_LINE_SMOOTH_HINT, GL_NICEST},
        {GL_POINT_SMOOTH_HINT, GL_NICEST},
        {GL_STENCIL_CLEAR_VALUE, 0},
        {GL_STENCIL_WRITEMASK, 255},
        {GL_DEPTH_FUNC, GL_LEQUAL},
        {GL_FRONT_FACE, GL_CCW},
        {GL_CULL_FACE_MODE, GL_BACK},
        {GL_COLOR_MATERIAL_FACE, GL_FRONT_AND_BACK},
        {GL_COLOR_MATERIAL_PARAMETER, GL_AMBIENT_AND_DIFFUSE},
    };
    for (const Integer& i : integers) {
        GLint value = -1;
        glGetIntegerv(i.name, &value);
        EXPECT_EQ(value, i.value) << std::hex << i.name;
    }

    // Filled with -1 so a query that writes nothing cannot pass as the expected values.
    GLfloat clear[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
    GLfloat depth = -1, pointSize = -1, lineWidth = -1;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(pointSize, 1.0f);
    EXPECT_EQ(lineWidth, 1.0f);
    // Any invalid enum or value passed by initGLState would leave an error here.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(InitGLState, MultisamplingOffOnlyWithItsExtension)
{
    TestApp app(windowedSettings());
    TempDir dir;
    unsigned char saved = GL_ARB_multisample_Flag;
    // Flag 0: multisampling is left as enabled; flag 1: initGLState disables it. The saved flag is
    // restored after the loop.
    for (int flag = 0; flag < 2; ++flag) {
        GL_ARB_multisample_Flag = (unsigned char)flag;
        glEnable(GL_MULTISAMPLE_ARB);
        initStateLog(app, dir);
        EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE_ARB) == GL_TRUE, flag == 0);
    }
    GL_ARB_multisample_Flag = saved;
}

TEST_F(InitGLState, SwapIntervalLines)
{
    TestApp app(windowedSettings());
    TempDir dir;
    {
        // Without the extension a single "not available" line is logged and the setter is never
        // called, so fakeInterval stays -1.
        SwapControlOverride without(false);
        fakeInterval = -1;
        EXPECT_EQ(initStateLog(app, dir),
                  std::vector<std::string>{"Setting Swap Interval: WGL_EXT_swap_control_Flag not available"});
        EXPECT_EQ(fakeInterval, -1);
    }
    {
        SwapControlOverride with(true);
        fakeSwapResult = 1;
        // vsync off requests interval 0 and on requests 1; both log the getter's 7.
        for (int vsync = 0; vsync < 2; ++vsync) {
            app.setVsync(vsync == 1);
            EXPECT_EQ(initStateLog(app, dir), std::vector<std::string>{"Setting Swap Interval: 7"});
            EXPECT_EQ(fakeInterval, vsync);
        }
        // A failure carries the layer's last error text; provoke a known one.
        platform::WindowDesc desc;
        // Creating a window of an unregistered class fails and sets the layer's last error to a
        // known text.
        EXPECT_EQ(platform::createWindow("no such class", desc, nullptr), nullptr);
        fakeSwapResult = 0;
        // On failure the log line quotes that error text before the interval read back.
        EXPECT_EQ(initStateLog(app, dir),
                  std::vector<std::string>{"Setting Swap Interval: \"no such window class\" 7"});
        // Reset because the fakes are globals and later uses expect success.
        fakeSwapResult = 1;
    }
}

// ---- full screen ----

TEST_F(ApplicationTest, ChangeScreenModeTakesListedModesAtAnyFrequency)
{
    std::vector<platform::DisplayMode> modes = listedModes();
    ASSERT_FALSE(modes.empty());
    // The first listed mode is used as a known-valid mode.
    const platform::DisplayMode& m = modes.front();
    TestApp app(windowedSettings());
    Logger::instance->open("application.log");
    // -1 keeps the current frequency, 0 (the dialog's default) takes the display's.
    EXPECT_TRUE(app.changeScreenMode(m.width, m.height, m.bitsPerPixel, -1));
    EXPECT_TRUE(app.changeScreenMode(m.width, m.height, m.bitsPerPixel, 0));
    EXPECT_TRUE(app.changeScreenMode(m.width, m.height, m.bitsPerPixel, m.frequency));
    EXPECT_FALSE(app.changeScreenMode(m.width + 1, m.height, m.bitsPerPixel, -1));
    // The display is restored before reading the log so later tests start in the original mode.
    platform::restoreDisplayMode();
    std::vector<std::string> log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "\tChangeDisplaySettings() FAILED"), 1);
    // The explicit 0 call logs "Freq  : 0" once; a mode whose own frequency is 0 logs it a second
    // time.
    EXPECT_EQ(std::count(log.begin(), log.end(), "\tFreq  : 0"), m.frequency == 0 ? 2 : 1);
}

TEST_F(ApplicationTest, FullScreenRunsInTheChangedMode)
{
    std::vector<platform::DisplayMode> modes = listedModes();
    ASSERT_FALSE(modes.empty());
    AppSettings settings = windowedSettings();
    settings.fullscreen = true;
    settings.width = modes.front().width;
    settings.height = modes.front().height;
    // Full screen at the first listed mode, which the mode change accepts.
    settings.colorBits = modes.front().bitsPerPixel;
    TestApp app(settings);
    app.closeAfterFrames = 2;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app.run(nullptr, nullptr, "", 1), 0);
    // A successful change shows no message box and keeps fullscreen set.
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("MESSAGEBOX"), std::string::npos);
    EXPECT_TRUE(app.currentSettings().fullscreen);
    EXPECT_EQ(app.shutdowns, 1);
    EXPECT_TRUE(app.contextCurrentAtShutdown);
    std::vector<std::string> log = logLines();
    EXPECT_NE(indexOf(log, "--==[ScreenMode]==--"), std::string::npos);
    EXPECT_EQ(indexOf(log, "\tChangeDisplaySettings() FAILED"), std::string::npos);
}
