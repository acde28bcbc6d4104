#pragma once

#include "platform/Window.h"

// Modal message boxes with one OK button. Under DEMO_HEADLESS=1, or when no
// display can be opened, the box is written to standard error as one line,
// "MESSAGEBOX [caption] text", and returns at once.
namespace platform {

enum class MessageIcon {
    None,
    Information,
    Warning,
    Error,
};

// A null caption is the system's default, "Error". Returns when the box is closed.
void messageBox(Window* owner, const char* text, const char* caption, MessageIcon icon);

} // namespace platform
