#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Read-only access to the zip archive that can hold the whole data folder.
// Entry names use '/'; callers may pass names with '\' as on disk. Entries
// may be plain or use the zip format's traditional password encryption.
class DataArchive {
public:
    DataArchive();
    ~DataArchive();
    DataArchive(const DataArchive&) = delete;
    DataArchive& operator=(const DataArchive&) = delete;

    // False when the path or the password is empty or the file is not a zip
    // archive. An archive already open is closed first.
    bool open(const std::string& path, const std::string& password);

    // Reads one whole entry into a new[] buffer that the caller delete[]s.
    // False, with nothing handed out, when no archive is open, the entry is
    // missing (names compare case-sensitively), the password does not fit,
    // the entry is damaged (its checksum or its sizes do not match), or it
    // claims more than the archive file can hold.
    bool readFile(const std::string& name, char*& data, std::size_t& size);

    void close();

    static std::string normalizePath(const std::string& name);

private:
    std::string password;
    void* zip = nullptr;        // the zip library's unzFile
    std::uintmax_t fileSize = 0; // of the open archive file
};
