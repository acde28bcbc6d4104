/*
 * Returns the archive password from the environment when it is set and not empty, else a built-in
 * value.
 */
#include "core/ArchivePassword.h"

#include <cstdlib>

std::string archivePassword()
{
    const char* value = std::getenv("DEMO_ARCHIVE_PASSWORD");
    if (value && *value)
        return value;
    return "kamor315";
}
