/*
 * Writes through one heap-allocated ofstream that exists only between open and close; every entry
 * goes through writeLine, which indents by section depth, flushes and reports stream errors, and
 * every write returns false while no stream is open.
 */
#include "core/Logger.h"

#include <cstdarg>
#include <cstdio>

namespace {
// One shared formatting buffer: the program is single-threaded.
char formatBuffer[256];
}

Logger::Logger() : Singleton(this) {}

Logger::~Logger()
{
    delete stream;
    stream = nullptr;
}

bool Logger::open(const std::string& path)
{
    // A second open fails rather than replacing the open stream.
    if (stream)
        return false;
    stream = new std::ofstream(path.c_str(), std::ios::out | std::ios::trunc);
    if (!stream->good()) {
        delete stream;
        stream = nullptr;
        return false;
    }
    indent = 0;
    return true;
}

bool Logger::close()
{
    if (!stream)
        return false;
    delete stream;
    stream = nullptr;
    return true;
}

bool Logger::writeLine(const char* text)
{
    if (!stream)
        return false;
    for (int i = 0; i < indent; ++i)
        stream->put('\t');
    *stream << text << '\n';
    stream->flush();
    return !stream->fail() && !stream->bad();
}

bool Logger::beginSection(const std::string& name)
{
    if (!stream)
        return false;
    bool ok = writeLine(("--==[" + name + "]==--").c_str());
    // Depth rises even if the header failed, so endSection stays balanced with it.
    ++indent;
    return ok;
}

bool Logger::endSection(const std::string& name)
{
    if (!stream)
        return false;
    // Lowered before writing so the closing marker lines up with its header.
    --indent;
    return writeLine(("--==[" + name + "]==--").c_str());
}

bool Logger::line(const std::string& text)
{
    return writeLine(text.c_str());
}

bool Logger::printf(const char* format, ...)
{
    if (!stream)
        return false;
    va_list args;
    va_start(args, format);
    // Text past 255 characters is cut to fit the shared buffer.
    std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    return writeLine(formatBuffer);
}
