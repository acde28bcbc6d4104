#pragma once

#include <string>

// The keys of a show's "setup.ini" as written there (quoted values, "\n"
// left as the two characters); the same keys and rules as the demo reads.
struct ShowSetup {
    std::string title;
    std::string credits;
    std::string music;
    std::string archive;

    bool read(const std::string& path);
    bool write(const std::string& path) const;
};
