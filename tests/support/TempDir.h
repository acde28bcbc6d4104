#pragma once

#include <string>
#include <vector>

// A fresh folder under the test's working folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    // Writes bytes to a file in the folder (folders on the way are made) and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string dir;
};

std::string readWholeFile(const std::string& path);
// The text's lines, without their line feeds.
std::vector<std::string> splitLines(const std::string& text);
