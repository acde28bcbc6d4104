/*
 * Decides which OpenGL and WGL extensions the driver offers, then fills the matching flags and
 * function pointers. loadExtension takes its inputs from an ExtensionSource: the one given to
 * setExtensionSource, or else a fresh defaultExtensionSource. From it, it reads the GL string, the
 * WGL string for the current device context and an address fetcher. It then checks the name
 * against the extension table and fetches that entry's functions in order. initExtensions runs the
 * request list through loadExtension, logs each result, then logs limits for a few loaded
 * extensions. resetExtensions clears every table flag and pointer.
 */
#include "app/Extensions.h"

#include "app/ExtensionTable.h"
#include "core/Logger.h"
#include "platform/GLContext.h"

#include <cstring>

namespace {

// storeAddress copies a void* bit for bit into a function-pointer variable, which only works when
// the two have the same size.
static_assert(sizeof(void*) == sizeof(PFNGLACTIVETEXTUREARBPROC), "function pointers must fit an address");

// Only the pointer is kept, so the source it points to must stay alive while loadExtension runs.
// Null means each call builds a new default source.
const ExtensionSource* injectedSource = nullptr;

const char* platformGLExtensions()
{
    return platform::glExtensionString();
}

// Copies the fetched address into the pointer variable (which has a function
// pointer type of its own).
void storeAddress(void* pointer, void* address)
{
    // A null slot is skipped, but loadExtension still requires a non-null address for that entry
    // point.
    if (pointer)
        std::memcpy(pointer, &address, sizeof address);
}

const KnownExtension* findKnownExtension(const char* name)
{
    for (int i = 0; i < knownExtensionCount; ++i)
        if (std::strcmp(knownExtensions[i].name, name) == 0)
            return &knownExtensions[i];
    return nullptr;
}

} // namespace

bool hasExtension(const char* extensionString, const char* name)
{
    if (!extensionString || !name || name[0] == '\0' || std::strchr(name, ' '))
        return false;
    size_t length = std::strlen(name);
    // Each search restarts one character past the last hit. A hit counts only when a blank or the
    // string start comes before it and a blank or the terminator comes after it. For example,
    // "GL_EXT_texture" in "GL_EXT_texture3D GL_EXT_texture" fails at the first hit (next char '3')
    // and matches the second.
    for (const char* at = std::strstr(extensionString, name); at; at = std::strstr(at + 1, name)) {
        bool starts = at == extensionString || at[-1] == ' ';
        bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

ExtensionSource defaultExtensionSource()
{
    ExtensionSource source;
    source.glExtensions = &platformGLExtensions;
    source.wglGetExtensionsString =
        reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(platform::getProcAddress("wglGetExtensionsStringARB"));
    source.getProcAddress = &platform::getProcAddress;
    return source;
}

void setExtensionSource(const ExtensionSource* source)
{
    injectedSource = source;
}

bool loadExtension(const char* name)
{
    // Both strings are fetched on every call. A missing function gives null, which hasExtension
    // treats as absent.
    ExtensionSource source = injectedSource ? *injectedSource : defaultExtensionSource();
    const char* glString = source.glExtensions ? source.glExtensions() : nullptr;
    const char* wglString =
        source.wglGetExtensionsString ? source.wglGetExtensionsString(platform::currentDC()) : nullptr;

    if (!name)
        return false;

    const KnownExtension* extension = findKnownExtension(name);
    if (!extension)
        return hasExtension(glString, name) || hasExtension(wglString, name);

    // An entry whose kind is neither GL nor WGL skips both string tests.
    if (extension->string == ExtensionString::GL && !hasExtension(glString, name))
        return false;
    if (extension->string == ExtensionString::WGL && !hasExtension(wglString, name))
        return false;

    // The first null address returns false with the flag untouched, but pointers stored earlier in
    // this loop stay set.
    for (int i = 0; i < extension->entryPointCount; ++i) {
        const ExtensionEntryPoint& entry = extension->entryPoints[i];
        void* address = source.getProcAddress ? source.getProcAddress(entry.name) : nullptr;
        if (!address)
            return false;
        storeAddress(entry.pointer, address);
    }
    *extension->flag = 1;
    return true;
}

void initExtensions()
{
    Logger& log = *Logger::instance;

    log.beginSection("Extensions");
    for (int i = 0; i < requestedExtensionCount; ++i) {
        const char* name = requestedExtensions[i];
        log.printf("%-32s\t%s", name, loadExtension(name) ? "SUCCESS" : "FAILED");
    }
    log.endSection("Extensions");

    auto limit = [](GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    };

    if (GL_ARB_multitexture_Flag) {
        log.beginSection("GL_ARB_multitexture");
        log.printf("Max Texture Size        %d", limit(GL_MAX_TEXTURE_SIZE));
        log.printf("Max Texture Units       %d", limit(GL_MAX_TEXTURE_UNITS_ARB));
        log.endSection("GL_ARB_multitexture");
    }
    if (GL_ARB_vertex_program_Flag) {
        log.beginSection("GL_ARB_vertex_program");
        log.printf("Max Vertex Attribs      %d", limit(GL_MAX_VERTEX_ATTRIBS_ARB));
        log.printf("Max Program Matrices    %d", limit(GL_MAX_PROGRAM_MATRICES_ARB));
        log.endSection("GL_ARB_vertex_program");
    }
    if (GL_ARB_fragment_program_Flag) {
        log.beginSection("GL_ARB_fragment_program");
        log.printf("Max Program Matrices    %d", limit(GL_MAX_PROGRAM_MATRICES_ARB));
        log.printf("Max Texture Coords      %d", limit(GL_MAX_TEXTURE_COORDS_ARB));
        log.printf("Max Texture Image Units %d", limit(GL_MAX_TEXTURE_IMAGE_UNITS_ARB));
        log.endSection("GL_ARB_fragment_program");
    }
    if (GL_EXT_texture_rectangle_Flag) {
        log.beginSection("GL_EXT_texture_rectangle");
        log.printf("Max Rectangle Texture Size %d", limit(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB));
        log.endSection("GL_EXT_texture_rectangle");
    }
}

// Only table entries are cleared. Afterwards, loadExtension can fill them again.
void resetExtensions()
{
    for (int i = 0; i < knownExtensionCount; ++i) {
        const KnownExtension& extension = knownExtensions[i];
        *extension.flag = 0;
        for (int j = 0; j < extension.entryPointCount; ++j)
            storeAddress(extension.entryPoints[j].pointer, nullptr);
    }
}
