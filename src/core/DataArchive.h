#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/NameHash.h"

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

    // Where an entry's data lie, without reading them: the same entry for
    // every name that points at them.
    struct Entry {
        std::string archive;         // the archive file's device and inode
        std::uint64_t dataOffset = 0; // of its stored bytes in the archive file
        std::uint64_t storedSize = 0;
        std::uint64_t size = 0; // as readFile hands it out, when it reads
    };
    // False when no archive is open or the entry is missing (logged as
    // readFile logs it) or its data cannot be located.
    bool findEntry(const std::string& name, Entry& entry);

    void close();

    static std::string normalizePath(const std::string& name);

private:
    // Makes the entry of the name the current one; normalized: the name as
    // the archive spells it. A missing entry is logged.
    bool select(const std::string& name, std::string& normalized);

    std::string password;
    std::string identity;
    // The first entry of each name, found in one walk of the central directory.
    std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>, NameHash, NameEqual> entries;
    void* zip = nullptr;        // the zip library's unzFile
    std::uintmax_t fileSize = 0; // of the open archive file
};
