#pragma once

#include <cstdio>

// When DEMO_FRAME_LOG names a file, one line per frame goes there: the
// wall-clock time at the frame's update (seconds since the epoch), the show
// time and the frame time, in seconds. For benches and tests.
class FrameLog {
public:
    static constexpr const char* SETTING = "DEMO_FRAME_LOG";

    FrameLog();
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void write(float showTime, float frameSeconds);

private:
    std::FILE* file = nullptr;
};
