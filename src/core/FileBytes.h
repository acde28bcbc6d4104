#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DataArchive;

// The whole contents of a file that the show names, read from the data
// archive or from the disk. Each loader keeps its own fall-back rules (which
// archive prefixes it tries, whether the disk is tried at all) and builds them
// from the two reads:
//     FileBytes bytes;
//     if (bytes.readEntry(archive, "data/art/" + name) || bytes.readFile(path))
//         decode(bytes.bytes(), bytes.size());
// or, for "the archive entry, else the same name on disk", read(archive, name).
// Every read replaces what the object held; a failed read leaves it empty.
// Scripts read their disk copy as a stream instead (platform::openInput), so
// that each line is handled as it arrives; their archive copy comes from here
// and is read through a MemoryBuffer.
class FileBytes {
public:
    // The archive entry under the name ('\' may stand for '/'); false when the
    // archive is null or DataArchive::readFile refuses the entry (it logs why).
    bool readEntry(DataArchive* archive, const std::string& entry);
    // The disk file, opened through platform::openInputFile ('\' and case
    // resolved), up to its size when opened; false when it does not open, is
    // no plain file (a folder, device or pipe) or a read fails.
    bool readFile(const std::string& path);
    // The archive entry when there is one, else the disk file of that name.
    bool read(DataArchive* archive, const std::string& name);

    const char* data() const { return contents.data(); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(contents.data()); }
    std::size_t size() const { return contents.size(); }
    bool empty() const { return contents.empty(); }

private:
    std::vector<char> contents;
};
