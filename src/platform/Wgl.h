#pragma once

#include "platform/GLContext.h"

// The WGL extension functions this layer provides, reached by name through
// getProcAddress, and the extension string that lists them.
namespace platform {

const char* wglGetExtensionsStringARB(DeviceContext* dc);
const char* wglGetExtensionsStringEXT();
int wglSwapIntervalEXT(int interval);
int wglGetSwapIntervalEXT();

// The function of that name, or null when no provided extension has it.
void* wglProcAddress(const char* name);

// Tests switch a provided extension off to see the program's path without it.
void setWglExtensionEnabled(const char* name, bool enabled);

} // namespace platform
