// Reads back every frame of the program just before it is shown, for the
// benches that look at the show frame by frame. Loaded with LD_PRELOAD, it
// stands in for SDL_GL_SwapWindow (read back, then swap) and, when asked,
// for SDL_GetPerformanceCounter, so that the show clock moves by a fixed
// step per frame and a run gives the same frames every time.
// The show time of each frame comes from the program's frame log
// (DEMO_FRAME_LOG, one line per frame, written before the frame draws).
//   FRAME_GRAB_STEP=<s>        the clock moves s seconds per frame, half a step
//                              off the whole steps (unset: the real clock)
//   FRAME_GRAB_WINDOWS=<a:b,...> show-time windows whose frames are read back;
//                              outside them (and the second before each) the
//                              clock moves FRAME_GRAB_FAST s per frame (default
//                              0.1, never less than the step)
//   FRAME_GRAB_HOLD=<s>        with FRAME_GRAB_HOLD_AT=<t,...>: the first frame
//                              at or after t - s (and before t) is held s
//                              seconds, so the next one falls just after t
//   FRAME_GRAB_EXACT=1         with FRAME_GRAB_HOLD_AT: the frame before each t
//                              (held or not) lasts until the next one falls
//                              exactly on t
//   FRAME_GRAB_LOG=<file>      one line per frame read back: show time, the
//                              mean change from the frame before it (0-255
//                              levels per channel, "-" when the frame before
//                              was not read; with FRAME_GRAB_CHANGE_FROM=read,
//                              from the last frame read back, whatever came
//                              between), with a reference the fraction of
//                              pixels that differ from it ("-" without), and
//                              the fraction of pixels strongly green (green
//                              above red and blue by more than 48 levels)
//   FRAME_GRAB_DIR=<dir>       keeps every frame read back as <dir>/t<time>.ppm
//   FRAME_GRAB_REFERENCE=<dir> compares each frame with <dir>/t<time>.ppm of
//                              an earlier run, when there is one
#include <GL/gl.h>
#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

#ifndef GL_READ_FRAMEBUFFER
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_READ_FRAMEBUFFER_BINDING 0x8CAA
#endif
#ifndef GL_PIXEL_PACK_BUFFER
#define GL_PIXEL_PACK_BUFFER 0x88EB
#define GL_PIXEL_PACK_BUFFER_BINDING 0x88ED
#endif

// A pixel differs from the reference when a channel is off by more than this.
const int DIFFERENT_LEVELS = 8;
// A pixel is strongly green when its green is above its red and its blue by more than this.
const int GREEN_LEVELS = 48;

// Reads "<a>[:<b>],..." from the variable: pairs, or single times (b = a).
std::vector<std::pair<double, double>> timeList(const char* name)
{
    std::vector<std::pair<double, double>> list;
    const char* s = std::getenv(name);
    double a, b;
    int used;
    while (s && std::sscanf(s, "%lf%n", &a, &used) == 1) {
        s += used;
        b = a;
        if (*s == ':' && std::sscanf(s + 1, "%lf%n", &b, &used) == 1)
            s += 1 + used;
        list.emplace_back(a, b);
        if (*s != ',')
            break;
        ++s;
    }
    return list;
}

struct Settings {
    double step = 0.0;
    double fast = 0.1;
    double hold = 0.0;
    bool exact = false;
    bool changeFromRead = false;
    std::vector<std::pair<double, double>> windows;
    std::vector<double> holds;
    std::string frameLog, log, dir, reference;

    Settings()
    {
        if (const char* s = std::getenv("FRAME_GRAB_STEP"))
            step = std::atof(s);
        if (const char* s = std::getenv("FRAME_GRAB_FAST"))
            fast = std::atof(s);
        if (const char* s = std::getenv("FRAME_GRAB_HOLD"))
            hold = std::atof(s);
        if (const char* s = std::getenv("FRAME_GRAB_EXACT"))
            exact = std::strcmp(s, "1") == 0;
        if (const char* s = std::getenv("FRAME_GRAB_CHANGE_FROM"))
            changeFromRead = std::strcmp(s, "read") == 0;
        windows = timeList("FRAME_GRAB_WINDOWS");
        if (hold > 0.0 || exact)
            for (const auto& h : timeList("FRAME_GRAB_HOLD_AT"))
                holds.push_back(h.first);
        auto text = [](const char* name) {
            const char* s = std::getenv(name);
            return std::string(s ? s : "");
        };
        frameLog = text("DEMO_FRAME_LOG");
        log = text("FRAME_GRAB_LOG");
        dir = text("FRAME_GRAB_DIR");
        reference = text("FRAME_GRAB_REFERENCE");
    }

    bool inWindow(double t, double before) const
    {
        for (const auto& w : windows)
            if (t >= w.first - before && t <= w.second)
                return true;
        return false;
    }
};

Settings& settings()
{
    static Settings s;
    return s;
}

// The hold time that the frame at show time t comes before: the first frame
// at or after it less the hold (less a step when frames land on it), once
// per hold time.
bool heldBefore(double t, double step, double& at)
{
    std::vector<double>& holds = settings().holds;
    const double before = settings().exact ? std::max(settings().hold, step) : settings().hold;
    for (auto h = holds.begin(); h != holds.end(); ++h)
        if (t >= *h - before && t < *h) {
            at = *h;
            holds.erase(h);
            return true;
        }
    return false;
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The show time of the frame being drawn: the last line of the frame log.
class FrameLogReader {
public:
    bool latest(double& showTime)
    {
        if (!file && !settings().frameLog.empty())
            file = std::fopen(settings().frameLog.c_str(), "r");
        if (!file)
            return false;
        char line[256];
        bool found = false;
        std::clearerr(file);
        while (std::fgets(line, sizeof line, file)) {
            double wall, t, dt;
            if (std::sscanf(line, "%lf %lf %lf", &wall, &t, &dt) == 3)
                time = t, found = true, ++frames;
        }
        showTime = time;
        return found;
    }

private:
    std::FILE* file = nullptr;
    double time = 0.0;
    long frames = 0;
};

FrameLogReader frameLog;
uint64_t counterBase = 0;
uint64_t counterAdded = 0;
bool counterStarted = false;
// The counter and the show time of the first show frame, which the program
// times from a counter read with nothing added since its clock started.
uint64_t firstShowCounter = 0;
double firstShowTime = 0.0;
std::vector<unsigned char> previous, pixels;
long previousFrame = -2;
long frameIndex = 0;
std::FILE* grabLog = nullptr;

struct GL {
    void (*readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
    void (*getIntegerv)(GLenum, GLint*) = nullptr;
    void (*readBuffer)(GLenum) = nullptr;
    void (*pixelStorei)(GLenum, GLint) = nullptr;
    void (*bindFramebuffer)(GLenum, GLuint) = nullptr;
    void (*bindBuffer)(GLenum, GLuint) = nullptr;
    bool ready = false;

    void load()
    {
        if (ready)
            return;
        auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
        readPixels = reinterpret_cast<decltype(readPixels)>(get("glReadPixels"));
        getIntegerv = reinterpret_cast<decltype(getIntegerv)>(get("glGetIntegerv"));
        readBuffer = reinterpret_cast<decltype(readBuffer)>(get("glReadBuffer"));
        pixelStorei = reinterpret_cast<decltype(pixelStorei)>(get("glPixelStorei"));
        bindFramebuffer = reinterpret_cast<decltype(bindFramebuffer)>(get("glBindFramebuffer"));
        bindBuffer = reinterpret_cast<decltype(bindBuffer)>(get("glBindBuffer"));
        ready = readPixels && getIntegerv && readBuffer && pixelStorei;
    }
};
GL gl;

std::string frameName(const std::string& dir, double t)
{
    char name[64];
    std::snprintf(name, sizeof name, "/t%010.6f.ppm", t);
    return dir + name;
}

bool readPpm(const std::string& path, int w, int h, std::vector<unsigned char>& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int fw = 0, fh = 0, max = 0;
    bool ok = std::fscanf(f, "P6 %d %d %d", &fw, &fh, &max) == 3 && fw == w && fh == h && max == 255 &&
              std::fgetc(f) != EOF;
    out.resize(size_t(w) * h * 3);
    ok = ok && std::fread(out.data(), 1, out.size(), f) == out.size();
    std::fclose(f);
    return ok;
}

void writePpm(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    // GL rows run bottom up.
    for (int y = h - 1; y >= 0; --y)
        std::fwrite(rgb.data() + size_t(y) * w * 3, 1, size_t(w) * 3, f);
    std::fclose(f);
}

// Reads the back buffer of the window's framebuffer, leaving the GL state as it was.
bool readBack(SDL_Window* window, int& w, int& h)
{
    gl.load();
    if (!gl.ready)
        return false;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w <= 0 || h <= 0)
        return false;
    GLint readFramebuffer = 0, packBuffer = 0, readBuffer = 0, alignment = 4, rowLength = 0;
    if (gl.bindFramebuffer)
        gl.getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    if (gl.bindBuffer)
        gl.getIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    gl.getIntegerv(GL_READ_BUFFER, &readBuffer);
    gl.getIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl.getIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    if (readFramebuffer)
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (packBuffer)
        gl.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl.readBuffer(GL_BACK);
    gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.pixelStorei(GL_PACK_ROW_LENGTH, 0);
    pixels.resize(size_t(w) * h * 3);
    gl.readPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    gl.pixelStorei(GL_PACK_ALIGNMENT, alignment);
    gl.pixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    gl.readBuffer(GLenum(readBuffer));
    if (packBuffer)
        gl.bindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    if (readFramebuffer)
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    return true;
}

void grab(SDL_Window* window, double t)
{
    int w, h;
    if (!readBack(window, w, h))
        return;
    const Settings& s = settings();
    if (!grabLog && !s.log.empty())
        grabLog = std::fopen(s.log.c_str(), "w");
    char change[32] = "-";
    bool follows = previousFrame == frameIndex - 1 || (s.changeFromRead && previousFrame >= 0);
    if (follows && previous.size() == pixels.size()) {
        uint64_t sum = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            sum += uint64_t(std::abs(int(pixels[i]) - int(previous[i])));
        std::snprintf(change, sizeof change, "%.4f", double(sum) / double(pixels.size()));
    }
    size_t green = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        if (int(pixels[i + 1]) - int(pixels[i]) > GREEN_LEVELS && int(pixels[i + 1]) - int(pixels[i + 2]) > GREEN_LEVELS)
            ++green;
    char differ[32] = "-";
    std::vector<unsigned char> reference;
    if (!s.reference.empty() && readPpm(frameName(s.reference, t), w, h, reference)) {
        size_t count = 0;
        for (int y = 0; y < h; ++y) {
            const unsigned char* a = pixels.data() + size_t(h - 1 - y) * w * 3;
            const unsigned char* b = reference.data() + size_t(y) * w * 3;
            for (int x = 0; x < w * 3; x += 3)
                if (std::abs(a[x] - b[x]) > DIFFERENT_LEVELS || std::abs(a[x + 1] - b[x + 1]) > DIFFERENT_LEVELS ||
                    std::abs(a[x + 2] - b[x + 2]) > DIFFERENT_LEVELS)
                    ++count;
        }
        std::snprintf(differ, sizeof differ, "%.4f", double(count) / (double(w) * h));
    }
    if (grabLog) {
        std::fprintf(grabLog, "%.6f %s %s %.4f\n", t, change, differ, double(green) / (double(w) * h));
        std::fflush(grabLog);
    }
    if (!s.dir.empty())
        writePpm(frameName(s.dir, t), w, h, pixels);
    previous.swap(pixels);
    previousFrame = frameIndex;
}

} // namespace

extern "C" {

Uint64 SDL_GetPerformanceCounter(void)
{
    static auto real = next<Uint64 (*)(void)>("SDL_GetPerformanceCounter");
    if (settings().step <= 0.0)
        return real();
    if (!counterStarted) {
        counterBase = real();
        counterStarted = true;
    }
    return counterBase + counterAdded;
}

void SDL_GL_SwapWindow(SDL_Window* window)
{
    static auto real = next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    const Settings& s = settings();
    double t = 0.0;
    bool showing = frameLog.latest(t);
    bool reading = showing && s.inWindow(t, 0.0);
    if (reading)
        grab(window, t);
    ++frameIndex;
    real(window);
    if (s.step > 0.0) {
        // Half a step once, at the first show frame: frames then fall between
        // whole steps, never on a cut at a whole or tenth second, where the
        // effect that ends and the one that starts are drawn in one frame.
        static bool phased = false;
        if (showing && !phased) {
            phased = true;
            firstShowCounter = counterAdded;
            firstShowTime = t;
            counterAdded += uint64_t(std::llround(0.5 * s.step * double(SDL_GetPerformanceFrequency())));
        }
        // Fast outside the windows, the fixed step in them and the second
        // before each, and a held frame's hold.
        const double fast = std::max(s.fast, s.step);
        bool near = s.inWindow(t, 1.0) || s.inWindow(t + fast, 1.0);
        double step = !showing || s.windows.empty() || near ? s.step : fast;
        static double frequency = double(SDL_GetPerformanceFrequency());
        uint64_t ticks = uint64_t(std::llround(step * frequency));
        double at = 0.0;
        if (showing && heldBefore(t, step, at)) {
            // Exact: the whole ticks from the first show frame to the time.
            const int64_t landing =
                int64_t(firstShowCounter) + std::llround((at - firstShowTime) * frequency) - int64_t(counterAdded);
            ticks = s.exact ? uint64_t(std::max<int64_t>(landing, 1)) : uint64_t(std::llround(s.hold * frequency));
        }
        counterAdded += ticks;
    }
}
}
