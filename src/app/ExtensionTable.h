#pragma once

// The loader's data: the known extensions in the order loadExtension tests
// them, each with its flag and its entry points, and the list initExtensions
// requests.

// Which extension string must hold an extension before it is loaded.
enum class ExtensionString {
    GL,  // the OpenGL string
    WGL, // the WGL string (none when wglGetExtensionsStringARB is absent)
    NoString // none: the entry points alone decide
};

struct ExtensionEntryPoint {
    const char* name;
    void* pointer; // the pointer variable that receives the address; null: fetched only
};

struct KnownExtension {
    const char* name;
    unsigned char* flag;
    ExtensionString string;
    const ExtensionEntryPoint* entryPoints;
    int entryPointCount;
};

extern const KnownExtension knownExtensions[];
extern const int knownExtensionCount;

extern const char* const requestedExtensions[];
extern const int requestedExtensionCount;
