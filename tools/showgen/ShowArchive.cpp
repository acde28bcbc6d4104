/*
 * Packs a show folder into an enciphered zip plus a setup.ini that names it. archiveEntries
 * gathers the sorted relative entry names: every file under data/, the loading picture and the
 * music. packShow reads the source setup.ini and makes the target folder. It then adds each entry
 * with fresh random header bytes and closes the zip. Only after that does it write the new
 * setup.ini with the archive field set. Any failure prints to standard error and stops the run.
 */
#include "ShowArchive.h"

#include "ShowSetup.h"

#include "zip/ZipWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode into out. It returns false when the file cannot be opened or
// the stream reports a hard read error. An empty file gives an empty string and true.
bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return !in.bad();
}

// The first 11 bytes of an encryption header: random, as the format asks.
std::string headerBytes(std::random_device& random)
{
    std::string bytes(11, '\0');
    // Each byte takes the low 8 bits of one random_device draw.
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

} // namespace

std::vector<std::string> archiveEntries(const std::string& showDir, const std::string& music)
{
    std::vector<std::string> names;
    std::error_code error;
    const fs::path root(showDir);
    // The walk covers data/ recursively. An error from the iterator or from a file check ends the
    // walk and sets no failure, so a missing data/ folder simply adds no names.
    for (fs::recursive_directory_iterator it(root / "data", error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            names.push_back(it->path().lexically_relative(root).generic_string());
    // The loading picture sits at the show folder's root, so the walk under data/ never finds it.
    names.push_back("demo_loading.jpg");
    std::string musicName = music;
    // A music value like music\theme.wav becomes music/theme.wav, which matches the separators the
    // walk produces.
    std::replace(musicName.begin(), musicName.end(), '\\', '/');
    if (!musicName.empty())
        names.push_back(musicName);
    // Sorting and then unique drops duplicates, for example music that lies under data/ and is
    // also found by the walk.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool packShow(const std::string& showDir, const std::string& archiveDir, const std::string& password)
{
    ShowSetup setup;
    // The source setup supplies the music name and is also the base of the archive folder's
    // setup.ini.
    if (!setup.read(showDir + "/setup.ini")) {
        std::fprintf(stderr, "showgen: no setup.ini in %s\n", showDir.c_str());
        return false;
    }
    std::error_code error;
    fs::create_directories(archiveDir, error);
    if (error) {
        std::fprintf(stderr, "showgen: cannot make %s\n", archiveDir.c_str());
        return false;
    }

    const std::string zipPath = archiveDir + "/" + ARCHIVE_NAME;
    zipwriter::ZipWriter zip(zipPath);
    if (!zip.isOpen()) {
        std::fprintf(stderr, "showgen: cannot write %s\n", zipPath.c_str());
        return false;
    }
    std::random_device random;
    zipwriter::EntryOptions options;
    options.encrypted = true;
    // Every entry shares the encrypted option and the password, but each gets its own header
    // bytes.
    for (const std::string& name : archiveEntries(showDir, setup.music)) {
        std::string data;
        if (!readFile(showDir + "/" + name, data)) {
            std::fprintf(stderr, "showgen: cannot read %s/%s\n", showDir.c_str(), name.c_str());
            return false;
        }
        if (!zip.add(name, data, options, password, headerBytes(random))) {
            std::fprintf(stderr, "showgen: cannot add %s to %s\n", name.c_str(), zipPath.c_str());
            return false;
        }
    }
    // The setup.ini is written only once the zip has closed successfully.
    if (!zip.close()) {
        std::fprintf(stderr, "showgen: cannot finish %s\n", zipPath.c_str());
        return false;
    }

    // The written setup keeps the title, credits and music from the source and adds the archive
    // name.
    setup.archive = ARCHIVE_NAME;
    if (!setup.write(archiveDir + "/setup.ini")) {
        std::fprintf(stderr, "showgen: cannot write %s/setup.ini\n", archiveDir.c_str());
        return false;
    }
    return true;
}
