/*
 * Redirects the program's logger into a file in a private temporary folder; text() closes it once,
 * and the destructor closes it only if text() did not.
 */
#include "support/LogCapture.h"

#include "core/Logger.h"

LogCapture::LogCapture() : path(dir.file("application.log"))
{
    Logger::instance->close();
    Logger::instance->open(path);
}

LogCapture::~LogCapture()
{
    if (!closed)
        Logger::instance->close();
}

std::string LogCapture::text()
{
    if (!closed)
        Logger::instance->close();
    closed = true;
    return readWholeFile(path);
}
