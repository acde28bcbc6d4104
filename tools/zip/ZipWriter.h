#pragma once

// Writes zip archives through minizip. Entries to encipher use the zip
// format's traditional encryption, done here and handed to minizip raw: the
// system's zip writer gets that encryption wrong on 64-bit machines (it
// writes archives that no reader accepts). Header-only, so that the show
// generator and the archive tests share it.

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace zipwriter {

// The traditional cipher: three keys driven by CRC-32 steps over the
// password and then over every plain byte.
class TraditionalCipher {
public:
    explicit TraditionalCipher(const std::string& password)
    {
        for (char c : password)
            update(static_cast<unsigned char>(c));
    }

    std::string encrypt(const std::string& plain)
    {
        std::string out = plain;
        for (char& c : out) {
            uint32_t t = (keys[2] & 0xffff) | 2;
            unsigned char p = static_cast<unsigned char>(c);
            c = static_cast<char>(p ^ (((t * (t ^ 1)) >> 8) & 0xff));
            update(p);
        }
        return out;
    }

private:
    static uint32_t crc(uint32_t value, unsigned b) { return get_crc_table()[(value ^ b) & 0xff] ^ (value >> 8); }
    void update(unsigned char c)
    {
        keys[0] = crc(keys[0], c);
        keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
        keys[2] = crc(keys[2], keys[1] >> 24);
    }
    uint32_t keys[3] = {305419896u, 591751049u, 878082192u};
};

// Raw deflate (no zlib header) at the best compression; false on failure.
inline bool deflateRaw(const std::string& data, std::string& out)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.assign(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done;
}

struct EntryOptions {
    bool encrypted = false;
    bool deflated = true;
    // The check byte of the encryption header is the high byte of the time,
    // as when sizes follow the data; otherwise the high byte of the CRC.
    bool timeCheck = false;
};

class ZipWriter {
public:
    // A fixed time stamp by default, so that the same data give the same entries.
    static constexpr uLong DEFAULT_DOS_DATE = 0x5a3c1234; // its time's high byte is 0x12

    explicit ZipWriter(const std::string& path, uLong dosDate = DEFAULT_DOS_DATE)
        : dosDate(dosDate)
        , zip(zipOpen64(path.c_str(), APPEND_STATUS_CREATE))
    {
    }
    ~ZipWriter() { close(); }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool isOpen() const { return zip != nullptr; }

    // Adds one entry. `header` holds the first 11 bytes of the 12-byte
    // encryption header (random bytes in real archives); it is used only
    // for encrypted entries.
    bool add(const std::string& name, const std::string& data, const EntryOptions& options,
        const std::string& password = std::string(), const std::string& header = std::string())
    {
        if (!zip || data.size() > 0xffffffffu)
            return false;
        zip_fileinfo info{};
        info.dosDate = dosDate;
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        int method = options.deflated ? Z_DEFLATED : 0;
        int level = options.deflated ? 9 : 0;
        if (!options.encrypted) {
            if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0)
                != ZIP_OK)
                return false;
            bool written = data.empty()
                || zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
            return zipCloseFileInZip(zip) == ZIP_OK && written;
        }
        if (password.empty() || header.size() != 11)
            return false;
        std::string body = data;
        if (options.deflated && !deflateRaw(data, body))
            return false;
        unsigned char check = static_cast<unsigned char>(options.timeCheck ? (dosDate >> 8) & 0xff : (crc >> 24) & 0xff);
        std::string stored = TraditionalCipher(password).encrypt(header + static_cast<char>(check) + body);
        uLong flag = options.timeCheck ? 9 : 1;
        if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 1,
                -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, flag, 0)
            != ZIP_OK)
            return false;
        bool written = zipWriteInFileInZip(zip, stored.data(), static_cast<unsigned>(stored.size())) == ZIP_OK;
        return zipCloseFileInZipRaw64(zip, data.size(), crc) == ZIP_OK && written;
    }

    // Writes the central directory; true when the archive is complete.
    bool close()
    {
        if (!zip)
            return false;
        bool closed = zipClose(zip, nullptr) == ZIP_OK;
        zip = nullptr;
        return closed;
    }

private:
    uLong dosDate;
    zipFile zip;
};

} // namespace zipwriter
