/*
 * Runs an OpenGL program on a platform layer. run opens the log, and createWindow may show the
 * setup dialog, change the display mode, and make the window and its context before extensions and
 * default GL state are set and the derived init runs. The main loop then handles pending messages,
 * one per pass, and in between runs timed frames: update, render, buffer swap and error check,
 * until the quit message. Two file-level pointers tie the static dialog and window procedures to
 * the Application they serve. Closing the window calls shutdown, and the destroy message releases
 * the context and posts the quit.
 */
#include "app/Application.h"

#include "app/CheckGLErrors.h"
#include "app/Extensions.h"
#include "app/ModeList.h"
#include "core/Logger.h"
#include "platform/Clock.h"
#include "platform/DisplayMode.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"

#include <GL/gl.h>

#include <string>

namespace {
const char* const windowClassName = "DemoApplication";

// The application the window procedure serves, and the one the setup dialog fills in.
Application* windowApplication = nullptr;
// Set from lParam at the dialog's init message. A command that arrives while it is null ends the
// dialog without touching any settings.
Application* dialogApplication = nullptr;

// The context steps, in order, with their message box and log texts.
enum ContextStep { CHOOSE_PIXEL_FORMAT, SET_PIXEL_FORMAT, CREATE_CONTEXT, MAKE_CURRENT, CONTEXT_STEPS };

struct ContextStepText {
    const char* message;
    const char* log;
};

// Indexed by ContextStep, so the rows must stay in the enum's order; contextFailed reads both the
// message box text and the log line from one row.
const ContextStepText contextStepTexts[CONTEXT_STEPS] = {
    {"ChoosePixelFormat() failed", "ChoosePixelFormat() FAILED"},
    {"SetPixelFormat() failed", "SetPixelFormat() FAILED"},
    {"wglCreateContext() failed", "wglCreateContext() FAILED"},
    {"wglMakeCurrent() failed", "wglMakeCurrent() FAILED"},
};

// Returns empty text when glGetString gives null, so the log's %s always receives a string.
const char* glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

typedef const char* (*GetExtensionsStringARB)(platform::DeviceContext* dc);
} // namespace

Application::Application() = default;

// Clearing the shared pointers keeps the static procedures from calling into an object that no
// longer exists.
Application::~Application()
{
    if (windowApplication == this)
        windowApplication = nullptr;
    if (dialogApplication == this)
        dialogApplication = nullptr;
}

// Copies field by field, so a field added to AppSettings is not carried over unless it is added
// here too.
void Application::setSettings(const AppSettings& newSettings)
{
    settings.title = newSettings.title;
    settings.credits = newSettings.credits;
    settings.width = newSettings.width;
    settings.height = newSettings.height;
    settings.colorBits = newSettings.colorBits;
    settings.depthBits = newSettings.depthBits;
    settings.stencilBits = newSettings.stencilBits;
    settings.accumBits = newSettings.accumBits;
    settings.refreshRate = newSettings.refreshRate;
    settings.fullscreen = newSettings.fullscreen;
    settings.showSetup = newSettings.showSetup;
}

int Application::run(void* instanceHandle, void* previousInstance, const char*, int showCommand)
{
    // The log is open before createWindow, whose setup dialog, mode change and context steps all
    // write sections to it.
    Logger::instance->open("application.log");
    if (!createWindow(instanceHandle, previousInstance, showCommand))
        return 0;
    // resize runs before init with the size now in settings, which the setup dialog may have
    // replaced with the chosen mode.
    resize(settings.width, settings.height);
    if (!init()) {
        failedToStart = true;
        // The window goes, but run still returns 0; startFailed is how the caller tells this exit
        // apart.
        platform::destroyWindow(window);
        return 0;
    }

    // Start-up time never counts as show time.
    lastCounter = platform::performanceCounter();
    counterFrequency = platform::performanceFrequency();
    elapsedSeconds = 0.0;
    frameSeconds = 0.0;

    // One message or one frame per pass: no frame runs while messages wait.
    for (;;) {
        platform::Message message;
        if (platform::peekMessage(message)) {
            if (message.id == platform::MSG_QUIT)
                break;
            platform::dispatchMessage(message);
        } else {
            tickTimer();
            update(float(frameSeconds));
            render();
            // When the window is destroyed, releaseContext clears dc and rc; this check skips the
            // swap for any frame that runs before the quit message is read.
            if (dc && rc)
                platform::swapBuffers(dc);
            checkGLErrors(float(elapsedSeconds));
        }
    }
    Logger::instance->close();
    return 0;
}

bool Application::createWindow(void* instanceHandle, void*, int)
{
    platform::WindowClass windowClass;
    windowClass.name = windowClassName;
    windowClass.proc = wndProc;
    if (!platform::registerClass(windowClass)) {
        failedToStart = true;
        return false;
    }

    if (settings.showSetup) {
        // this travels as the dialog's init parameter and becomes dialogApplication in
        // setupDialogProc.
        intptr_t result =
            platform::dialogBox(platform::IDD_SETUP, nullptr, setupDialogProc, reinterpret_cast<intptr_t>(this));
        // "Reboot", or a signal to stop from the terminal: no window, status 0.
        if (result == platform::IDC_REBOOT || result == platform::DIALOG_INTERRUPTED)
            return false;
        // Any other ending, such as the Windowed button, gives a windowed start.
        settings.fullscreen = result == platform::IDC_FULLSCREEN;
    }

    platform::WindowDesc desc;
    desc.title = settings.title.c_str();
    desc.clientWidth = settings.width;
    desc.clientHeight = settings.height;
    if (settings.fullscreen) {
        // colorBits doubles as the mode's bits per pixel; refreshRate stays -1 unless the dialog
        // stored the chosen frequency.
        if (changeScreenMode(settings.width, settings.height, settings.colorBits, settings.refreshRate)) {
            platform::showCursor(false);
            desc.fullscreen = true;
        } else {
            platform::messageBox(nullptr, "Couldn't change screen resolution.\nRunning In Windowed Mode.", "Error",
                                 platform::MessageIcon::Warning);
            settings.fullscreen = false;
            desc.atOrigin = true;
        }
    }

    // this is passed on as the creation parameter, which wndProc's create message stores as
    // windowApplication.
    window = platform::createWindow(windowClassName, desc, this);
    if (!window) {
        failedToStart = true;
        return false;
    }
    instance = instanceHandle;
    // On failure, contextFailed has already destroyed the window and cleared window, dc and rc.
    if (!createContext()) {
        failedToStart = true;
        return false;
    }
    platform::showWindow(window);
    // Extensions load only once a context is current, and initGLState comes after because it reads
    // their multisample and swap-control flags.
    initExtensions();
    initGLState();
    return true;
}

intptr_t Application::setupDialogProc(platform::Dialog* dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == platform::DLG_INITDIALOG) {
        dialogApplication = reinterpret_cast<Application*>(lParam);
        // With no application the dialog still opens, but its caption, credits and mode list stay
        // unset.
        if (!dialogApplication)
            return 1;
        const AppSettings& settings = dialogApplication->settings;
        platform::setDialogCaption(dialog, settings.title.c_str());
        platform::setDlgItemText(dialog, platform::IDC_CREDITS, settings.credits.c_str());

        Logger::instance->beginSection("VideoModes");
        platform::DisplayMode mode;
        for (int index = 0; platform::enumDisplayMode(index, mode); ++index) {
            if (!isListedMode(mode))
                continue;
            platform::comboAddString(dialog, platform::IDC_MODELIST, modeEntryText(mode).c_str());
            Logger::instance->printf("%dx%dx%d %d Hz", mode.width, mode.height, mode.bitsPerPixel, mode.frequency);
        }
        platform::comboSetCurSel(dialog, platform::IDC_MODELIST, 1);
        Logger::instance->endSection("VideoModes");
        return 1;
    }
    if (message != platform::DLG_COMMAND)
        return 0;

    int command = int(wParam);
    if (command == platform::IDC_FULLSCREEN || command == platform::IDC_WINDOWED) {
        int width = 640;
        int height = 480;
        int bitsPerPixel = 32;
        int frequency = 0;
        if (dialogApplication) {
            // vsync is read here, before initGLState turns it into the swap interval.
            dialogApplication->vsync = platform::isDlgButtonChecked(dialog, platform::IDC_VSYNC);
            // No selection reads nothing: the text stays empty and the defaults hold.
            char text[256] = "";
            int selected = platform::comboGetCurSel(dialog, platform::IDC_MODELIST);
            platform::comboGetLBText(dialog, platform::IDC_MODELIST, selected, text, int(sizeof text));
            // Whatever scanModeEntry leaves in the four values replaces the settings for both
            // buttons, so a windowed start also takes the listed mode's size.
            scanModeEntry(text, width, height, bitsPerPixel, frequency);
            AppSettings& settings = dialogApplication->settings;
            settings.width = width;
            settings.height = height;
            settings.colorBits = bitsPerPixel;
            settings.refreshRate = frequency;
        }
        // The command becomes dialogBox's return value, which createWindow compares with
        // IDC_FULLSCREEN.
        platform::endDialog(dialog, command);
    } else if (command == platform::IDC_REBOOT) {
        platform::endDialog(dialog, platform::IDC_REBOOT);
    }
    return 1;
}

// Logs the requested mode inside a ScreenMode section and closes that section on both paths; false
// makes the caller fall back to a window.
bool Application::changeScreenMode(int width, int height, int bitsPerPixel, int refreshRate)
{
    platform::DisplayMode mode;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = bitsPerPixel;
    mode.frequency = refreshRate;

    Logger& log = *Logger::instance;
    log.beginSection("ScreenMode");
    log.printf("Width : %d", width);
    log.printf("Height: %d", height);
    log.printf("BPP   : %d", bitsPerPixel);
    log.printf("Freq  : %d", refreshRate);
    if (!platform::changeDisplayMode(mode)) {
        log.printf("ChangeDisplaySettings() FAILED");
        log.endSection("ScreenMode");
        return false;
    }
    log.endSection("ScreenMode");
    return true;
}

bool Application::createContext()
{
    platform::PixelFormatDescriptor pfd;
    pfd.colorBits = settings.colorBits;
    pfd.depthBits = settings.depthBits;
    pfd.stencilBits = settings.stencilBits;
    pfd.accumBits = settings.accumBits;
    pfd.doubleBuffer = true;

    Logger& log = *Logger::instance;
    log.beginSection("OpenGL");
    log.beginSection("Buffers");
    log.printf("Color       : %d", pfd.colorBits);
    log.printf("Depth       : %d", pfd.depthBits);
    log.printf("Stencil     : %d", pfd.stencilBits);
    log.printf("Accumulation: %d", pfd.accumBits);

    // The surface first, so that the bits obtained go with the bits asked for.
    dc = platform::getDC(window);
    // A null surface skips the format search and takes the same failure path as a format of 0.
    int format = dc ? platform::choosePixelFormat(dc, pfd) : 0;
    if (!format) {
        log.endSection("Buffers");
        return contextFailed(CHOOSE_PIXEL_FORMAT);
    }
    if (!platform::setPixelFormat(dc, format, pfd)) {
        log.endSection("Buffers");
        return contextFailed(SET_PIXEL_FORMAT);
    }
    platform::PixelFormatDescriptor got = platform::obtainedFormat(dc);
    log.printf("Obtained    : color %d depth %d stencil %d accum %d", got.colorBits, got.depthBits, got.stencilBits,
               got.accumBits);
    log.endSection("Buffers");

    rc = platform::createContext(dc);
    if (!rc)
        return contextFailed(CREATE_CONTEXT);
    if (!platform::makeCurrent(dc, rc))
        return contextFailed(MAKE_CURRENT);

    log.beginSection("Driver");
    log.printf("Vendor: %s", glText(GL_VENDOR));
    log.printf("Version: %s", glText(GL_VERSION));
    log.printf("Renderer: %s", glText(GL_RENDERER));
    log.beginSection("Extensions GL/WGL");
    log.line(glText(GL_EXTENSIONS));
    // The WGL list comes from an entry point fetched by name and is logged only when the driver
    // has it; a null result logs an empty line.
    GetExtensionsStringARB getWglExtensions =
        reinterpret_cast<GetExtensionsStringARB>(platform::getProcAddress("wglGetExtensionsStringARB"));
    if (getWglExtensions) {
        const char* wglExtensions = getWglExtensions(dc);
        log.line(wglExtensions ? wglExtensions : "");
    }
    log.endSection("Extensions GL/WGL");
    log.endSection("Driver");
    log.endSection("OpenGL");
    return true;
}

bool Application::contextFailed(int step)
{
    // step must be a ContextStep below CONTEXT_STEPS, because it indexes the text table directly.
    const ContextStepText& text = contextStepTexts[step];
    platform::messageBox(window, text.message, nullptr, platform::MessageIcon::Warning);
    // Drops the surface, any context and the window in turn; destroying the window also runs
    // wndProc's destroy message.
    platform::releaseDC(window, dc);
    dc = nullptr;
    // A context made before the failing step goes with the window.
    if (rc)
        platform::deleteContext(rc);
    rc = nullptr;
    platform::destroyWindow(window);
    window = nullptr;
    Logger::instance->printf("%s", text.log);
    Logger::instance->endSection("OpenGL");
    return false;
}

void Application::releaseContext()
{
    // Does nothing unless both handles are set, so a second call, or one after contextFailed, does
    // nothing.
    if (!rc || !dc)
        return;
    // The context is made not current before it is deleted, and the surface is released last.
    platform::makeCurrent(nullptr, nullptr);
    platform::deleteContext(rc);
    platform::releaseDC(window, dc);
    rc = nullptr;
    dc = nullptr;
}

void Application::initGLState()
{
    // Best-quality hints; only points are smoothed.
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_FOG_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);

    glPointSize(1.0f);
    glLineWidth(1.0f);

    // Clear values, then depth testing, normals, culling of back faces.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearStencil(0);
    glStencilMask(255);
    glClearDepth(1.0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    glEnable(GL_NORMALIZE);

    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);

    // Unlit, every light off; vertex colours drive the material.
    glDisable(GL_LIGHTING);
    for (int light = 0; light < 8; ++light)
        glDisable(GLenum(GL_LIGHT0 + light));

    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    // initExtensions sets the flag, so multisampling is turned off only where the driver reported
    // the extension.
    if (GL_ARB_multisample_Flag)
        glDisable(GL_MULTISAMPLE_ARB);

    // The swap interval from the dialog's vertical-sync choice, logged.
    Logger& log = *Logger::instance;
    if (!WGL_EXT_swap_control_Flag) {
        log.printf("Setting Swap Interval: WGL_EXT_swap_control_Flag not available");
        return;
    }
    // A nonzero result logs the interval read back from the driver; on failure the system error
    // text is logged with it.
    if (wglSwapIntervalEXT(vsync ? 1 : 0)) {
        log.printf("Setting Swap Interval: %d", wglGetSwapIntervalEXT());
    } else {
        std::string error = platform::lastErrorText();
        // Trailing line breaks are cut so that the quoted error stays on one log line.
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
            error.pop_back();
        log.printf("Setting Swap Interval: \"%s\" %d", error.c_str(), wglGetSwapIntervalEXT());
    }
}

void Application::tickTimer()
{
    currentCounter = platform::performanceCounter();
    // Example: counters 1,000,000 apart at a frequency of 10,000,000 give 0.1 s for this frame,
    // which is then added to elapsedSeconds.
    frameSeconds = double(currentCounter - lastCounter) / double(counterFrequency);
    lastCounter = currentCounter;
    elapsedSeconds += frameSeconds;
}

bool Application::isKeyDown(int virtualKey)
{
    return platform::asyncKeyState(virtualKey) != 0;
}

intptr_t Application::wndProc(platform::Window* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case platform::MSG_CREATE:
        windowApplication = reinterpret_cast<Application*>(lParam);
        return windowApplication ? 0 : -1;
    case platform::MSG_SIZE:
        if (windowApplication) {
            int width = int(lParam & 0xffff);
            // The client size is packed in lParam: the low 16 bits hold the width and the next 16
            // the height, so 0x01E00280 gives 640 by 480.
            int height = int((lParam >> 16) & 0xffff);
            windowApplication->settings.width = width;
            windowApplication->settings.height = height;
            windowApplication->resize(width, height);
        }
        return 0;
    case platform::MSG_CLOSE:
        if (windowApplication)
            windowApplication->shutdown();
        platform::destroyWindow(window);
        return 0;
    case platform::MSG_DESTROY:
        if (windowApplication) {
            // The context goes first, then the display mode and cursor are restored if full
            // screen; clearing the pointer stops later messages from reaching the object.
            windowApplication->releaseContext();
            if (windowApplication->settings.fullscreen) {
                platform::restoreDisplayMode();
                platform::showCursor(true);
            }
            windowApplication = nullptr;
        }
        // The quit message ends run's loop.
        platform::postQuitMessage(0);
        return 0;
    case platform::MSG_CHAR:
        // Any character that arrives while Escape is held posts a close, which then goes through
        // shutdown and destroy.
        if (platform::asyncKeyState(platform::VK_ESCAPE) != 0)
            platform::postMessage(window, platform::MSG_CLOSE, 0, 0);
        return 0;
    default:
        return platform::defWindowProc(window, message, wParam, lParam);
    }
}
