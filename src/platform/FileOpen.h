#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

// Opening the files that scripts name. The data were written on a file
// system that ignores case and separates folders with '\', so a name is
// first mapped: '\' becomes '/', and where the exact name is missing on
// disk each folder along the way is searched for the entry that matches it
// without regard to case.
//
// Every open of a file named by the show goes through resolvePath, once:
// loaders call openInput / openInputFile with the name as written, and the
// compressed streams and records of core/ (GzipStreamBuffer,
// Bzip2StreamBuffer, CompressedFileReader, CompressedFileWriter) and
// DataArchive::open resolve the path they are given themselves, so their
// callers pass the name as written too.
namespace platform {

// The path with '\' replaced by '/' and each missing component replaced
// by the one entry of its folder that equals it ignoring case (found in an
// index of the folder, made once and made again when the folder changes). Components
// with no such entry, and all that follow them, are kept as given, so an
// open of the result fails as the original name would.
std::string resolvePath(const std::string& path);

// Opens the resolved path for reading; true when the stream is open.
bool openInput(std::ifstream& in, const std::string& path, bool binary);

// The same for the C library's file interface; null when it cannot be opened.
std::FILE* openInputFile(const std::string& path, bool binary);

// The file that a path reaches, the same for every spelling of it (case,
// '\', "./", "..", links): its device and inode as a key, and its size.
struct FileIdentity {
    std::string key;
    std::uint64_t size = 0;
    bool regular = false; // a plain file, not a folder, device or pipe
};
// Looks at the resolved path; false when there is nothing to look at.
bool identifyFile(const std::string& path, FileIdentity& identity);

} // namespace platform
