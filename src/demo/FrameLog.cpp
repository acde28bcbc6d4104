/*
 * Opens the file named by DEMO_FRAME_LOG at construction and closes it at destruction, with write
 * adding one line per frame in between. When the setting is unset or empty, or the file cannot be
 * opened, write does nothing.
 */
#include "demo/FrameLog.h"

#include <chrono>
#include <cstdlib>

FrameLog::FrameLog()
{
    const char* path = std::getenv(SETTING);
    if (!path || !*path)
        return;
    // Opened with "w", so each run replaces the previous log.
    file = std::fopen(path, "w");
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", SETTING, path);
        return;
    }
    // Whole lines, so that a reader polling the file sees each frame at once.
    std::setvbuf(file, nullptr, _IOLBF, 256);
}

FrameLog::~FrameLog()
{
    if (file)
        std::fclose(file);
}

void FrameLog::write(float showTime, float frameSeconds)
{
    if (!file)
        return;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    double wall = std::chrono::duration<double>(now).count();
    std::fprintf(file, "%.6f %.6f %.6f\n", wall, double(showTime), double(frameSeconds));
}
