#pragma once

#include <string>

class Picture;

// The picture files of the show. Each returns false, with a message on
// standard error, when the file cannot be written.
bool writeTga(const std::string& path, const Picture& picture);  // uncompressed, stored bottom-up
bool writePng(const std::string& path, const Picture& picture);
bool writeJpeg(const std::string& path, const Picture& picture, int quality); // RGB pictures only
