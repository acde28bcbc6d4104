#pragma once

// Shared by this layer's GTK files only.
namespace platform {

// DEMO_HEADLESS=1 in the environment.
bool isHeadless();
// Starts GTK once; false when no display can be opened.
bool ensureGtk();
// Runs GTK's pending events, so closed windows leave the screen.
void flushGtkEvents();

} // namespace platform
