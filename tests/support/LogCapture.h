#pragma once

#include "support/TempDir.h"

#include <string>

// The program's log of what runs between construction and text(), in a file
// of its own that goes with the object.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Closes the log and returns what it holds.
    std::string text();

private:
    TempDir dir;
    std::string path;
    bool closed = false;
};
