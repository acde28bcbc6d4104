#pragma once

#include "platform/DisplayMode.h"

#include <string>

// The display modes of the setup dialog's list: which are listed, the
// text of an entry, and the scan of an entry back into numbers.

// More than 8 bits per pixel and at least 640 pixels wide.
bool isListedMode(const platform::DisplayMode& mode);
// "1024x768 16 BPP (60 Hz)"
std::string modeEntryText(const platform::DisplayMode& mode);
// Scans an entry's text; a field that does not scan keeps its value.
void scanModeEntry(const char* text, int& width, int& height, int& bitsPerPixel, int& frequency);
