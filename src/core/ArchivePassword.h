#pragma once

#include <string>

// The data archive's password: the environment's DEMO_ARCHIVE_PASSWORD when
// set and not empty, else the show's default. It is never written to the log.
std::string archivePassword();
