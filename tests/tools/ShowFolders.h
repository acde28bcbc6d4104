#pragma once

#include <string>

// The two sample-show folders that the build assembles.
inline std::string showFolder()
{
    return std::string(DEMO_BUILD_DIR) + "/show";
}

inline std::string archiveShowFolder()
{
    return std::string(DEMO_BUILD_DIR) + "/show-archive";
}
