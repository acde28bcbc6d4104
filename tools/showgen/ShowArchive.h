#pragma once

#include <string>
#include <vector>

// Packs a show folder into a second show folder that reads everything from
// its data archive: that folder receives the zip and a "setup.ini" naming it.
//
// The entries: every file under data/, the loading picture and the music,
// with their paths relative to the show folder ('/' separated), each
// compressed and enciphered with the password.
constexpr const char* ARCHIVE_NAME = "demo.zip";

// The entry names of a show folder, sorted.
std::vector<std::string> archiveEntries(const std::string& showDir, const std::string& music);

bool packShow(const std::string& showDir, const std::string& archiveDir, const std::string& password);
