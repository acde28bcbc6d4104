#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A zip archive whose central directory lists every name of `names` for one
// stored body (plain, not enciphered): a crafted archive in which many names
// read the same bytes. The zip library wants each name as long as the one
// the body's own header gives, so all names must share the first's length.
inline void writeAliasedZip(const std::string& path, const std::string& body, const std::vector<std::string>& names)
{
    std::string out;
    auto u16 = [&out](uint32_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    uint32_t crc = static_cast<uint32_t>(
        crc32_z(crc32_z(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()), body.size()));
    uint32_t size = static_cast<uint32_t>(body.size());
    // From the version needed to the extra field's length: the same in the
    // local header and in every directory entry.
    auto entryFields = [&](const std::string& name) {
        u16(20);
        u16(0);
        u16(0);
        u16(0);
        u16(0x21);
        u32(crc);
        u32(size);
        u32(size);
        u16(static_cast<uint32_t>(name.size()));
        u16(0);
    };
    // The body under the first name.
    u32(0x04034b50);
    entryFields(names.front());
    out += names.front();
    out += body;
    uint32_t directory = static_cast<uint32_t>(out.size());
    for (const std::string& name : names) {
        u32(0x02014b50);
        u16(20);
        entryFields(name);
        u16(0);
        u16(0);
        u16(0);
        u32(0);
        u32(0); // every name at the one header
        out += name;
    }
    uint32_t directorySize = static_cast<uint32_t>(out.size()) - directory;
    u32(0x06054b50);
    u16(0);
    u16(0);
    u16(static_cast<uint32_t>(names.size()));
    u16(static_cast<uint32_t>(names.size()));
    u32(directorySize);
    u32(directory);
    u16(0);
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}
