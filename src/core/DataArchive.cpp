/*
 * Opens a zip archive through the zip library, walks its central directory once and keeps each
 * name's directory position, so later lookups jump straight to an entry without another walk.
 * readFile jumps to the entry, reads its bytes exactly as stored, deciphers them with the
 * traditional zip cipher when the entry is encrypted, inflates or copies them, and checks size and
 * CRC before handing out a new[] buffer. findEntry jumps the same way but only reports where the
 * stored bytes lie, together with the archive file's identity. close drops the handle, the index
 * and the identity; the password stays until open replaces it or the destructor clears it.
 */
#include "core/DataArchive.h"

#include "core/Logger.h"
#include "platform/FileOpen.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <unzip.h>
#include <zlib.h>

namespace {

// Logs only when a logger exists; the format's one %s takes the name.
void logEntry(const char* format, const std::string& name)
{
    if (Logger::instance)
        Logger::instance->printf(format, name.c_str());
}

// The zip format's traditional encryption. The system's zip library is built
// without decryption, so encrypted entries are read raw and deciphered here.
class TraditionalCipher {
public:
    // Every password byte advances the three keys, in order.
    explicit TraditionalCipher(const std::string& password)
    {
        for (char c : password)
            update(static_cast<unsigned char>(c));
    }

    // Deciphers in place. Each deciphered byte is fed back into the keys, so an entry must be
    // deciphered once, in order, from its first stored byte, the 12-byte header included.
    void decrypt(unsigned char* data, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i) {
            // The keystream byte comes from bits 8 to 15 of t * (t ^ 1), where t is the low 16
            // bits of keys[2] with bit 1 forced on.
            uint32_t t = (keys[2] & 0xffff) | 2;
            data[i] = static_cast<unsigned char>(data[i] ^ (((t * (t ^ 1)) >> 8) & 0xff));
            update(data[i]);
        }
    }

private:
    // One byte of a table-driven CRC-32, using zlib's table.
    static uint32_t crcStep(uint32_t crc, unsigned b)
    {
        return static_cast<uint32_t>(table[(crc ^ b) & 0xff]) ^ (crc >> 8);
    }

    // The order matters: keys[1] uses the new keys[0], and keys[2] uses the top byte of the new
    // keys[1].
    void update(unsigned char c)
    {
        keys[0] = crcStep(keys[0], c);
        keys[1] += keys[0] & 0xff;
        keys[1] = keys[1] * 134775813u + 1;
        keys[2] = crcStep(keys[2], keys[1] >> 24);
    }

    static inline const z_crc_t* table = get_crc_table();
    uint32_t keys[3] = {305419896u, 591751049u, 878082192u};
};

// Bytes of cipher header that come before an encrypted entry's data.
constexpr std::size_t ENCRYPTION_HEADER = 12;
// The size of the pieces used both for raw reads and for inflate output.
constexpr std::size_t CHUNK = 64 * 1024;

// Inflates raw deflate data; false on damaged data or when the output would
// pass the size the entry claims.
bool inflateEntry(const unsigned char* in, std::size_t length, uint64_t claimed, std::vector<char>& out)
{
    z_stream stream{};
    // Negative window bits make zlib inflate raw deflate data with no zlib header, which is how
    // zip stores it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    std::vector<char> chunk(CHUNK);
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // Input is refilled only once zlib has used all of it; one piece is at most CHUNK because
        // avail_in is a uInt.
        if (stream.avail_in == 0) {
            std::size_t take = std::min<std::size_t>(length, CHUNK);
            stream.next_in = const_cast<unsigned char*>(in);
            stream.avail_in = static_cast<uInt>(take);
            in += take;
            length -= take;
        }
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        std::size_t produced = chunk.size() - stream.avail_out;
        // Damaged data, or input that ends before the stream (no progress).
        if ((result != Z_OK && result != Z_STREAM_END) || out.size() + produced > claimed) {
            inflateEnd(&stream);
            return false;
        }
        // Appended only after the size check, so out never grows past the claimed size.
        out.insert(out.end(), chunk.data(), chunk.data() + produced);
    }
    inflateEnd(&stream);
    return true;
}

// crc32_z(0, Z_NULL, 0) yields the CRC's starting value.
uint32_t checksum(const std::vector<char>& data)
{
    return static_cast<uint32_t>(
        crc32_z(crc32_z(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

} // namespace

DataArchive::DataArchive() = default;

DataArchive::~DataArchive()
{
    close();
    password.clear();
}

bool DataArchive::open(const std::string& path, const std::string& newPassword)
{
    // An empty password is refused, even for archives with no encrypted entries.
    if (path.empty() || newPassword.empty())
        return false;
    close();
    std::string resolved = platform::resolvePath(path);
    std::error_code error;
    // The size is taken before the file is opened and later bounds every size an entry claims.
    std::uintmax_t size = std::filesystem::file_size(resolved, error);
    if (error)
        return false;
    zip = unzOpen64(resolved.c_str());
    if (!zip)
        return false;
    fileSize = size;
    password = newPassword;
    platform::FileIdentity file;
    // Falls back to the resolved path when the file cannot be identified.
    identity = platform::identifyFile(resolved, file) ? file.key : resolved;
    // One walk of the central directory; of several entries of one name the
    // first is found, as a walk from the first would.
    std::vector<char> nameBuffer(0x10000 + 1);
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        unz64_file_pos pos;
        if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), static_cast<uLong>(nameBuffer.size()), nullptr, 0,
                                    nullptr, 0)
                != UNZ_OK
            || unzGetFilePos64(zip, &pos) != UNZ_OK)
            break;
        // A name that fills the buffer has its last byte forced to NUL, so the string built from
        // it stops inside the buffer.
        nameBuffer.back() = '\0';
        // emplace leaves an existing key untouched, so a later entry with the same name never
        // replaces the first.
        entries.emplace(std::string(nameBuffer.data()), std::make_pair(pos.pos_in_zip_directory, pos.num_of_file));
    }
    logEntry("Opening archive %s", path);
    return true;
}

bool DataArchive::readFile(const std::string& name, char*& data, std::size_t& size)
{
    if (!zip)
        return false;
    std::string n;
    if (!select(name, n))
        return false;
    logEntry("reading file from archive: %s", n);

    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // The sizes are the archive's word: nothing is allocated on a claim that
    // the archive file cannot back.
    bool encrypted = (info.flag & 1) != 0;
    // For example, in a 1000-byte archive an entry claiming 5000 stored bytes is refused before
    // 5000 bytes are allocated. An encrypted entry shorter than 12 bytes cannot hold the header.
    if (info.compressed_size > fileSize || (encrypted && info.compressed_size < ENCRYPTION_HEADER))
        return false;
    // Only stored entries (method 0) and deflated ones are handled.
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return false;

    // Read the entry's bytes as stored, then decipher and inflate them.
    int method = 0;
    int level = 0;
    // The last argument (raw) makes the library hand over bytes exactly as stored, neither
    // deciphered nor inflated.
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
        return false;
    std::vector<unsigned char> stored(static_cast<std::size_t>(info.compressed_size));
    std::size_t got = 0;
    // A read returning 0 or less ends the loop early; the size comparison below then refuses the
    // entry.
    while (got < stored.size()) {
        unsigned take = static_cast<unsigned>(std::min<std::size_t>(stored.size() - got, CHUNK));
        int n = unzReadCurrentFile(zip, stored.data() + got, take);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK || got != stored.size())
        return false;

    std::size_t start = 0;
    if (encrypted) {
        // Each entry gets a fresh cipher, since deciphering advances the keys.
        TraditionalCipher cipher(password);
        cipher.decrypt(stored.data(), stored.size());
        // The header's last byte repeats the checksum's high byte (or, when
        // the sizes follow the data, the modification time's).
        unsigned check = (info.flag & 8) ? (info.dosDate >> 8) & 0xff : (info.crc >> 24) & 0xff;
        // A mismatch means a wrong password or damaged bytes. A wrong password that passes this
        // one-byte check still meets the checksum test below.
        if (stored[ENCRYPTION_HEADER - 1] != check)
            return false;
        start = ENCRYPTION_HEADER;
    }

    std::vector<char> plain;
    if (info.compression_method == 0) {
        plain.assign(stored.begin() + static_cast<std::ptrdiff_t>(start), stored.end());
    } else if (!inflateEntry(stored.data() + start, stored.size() - start, info.uncompressed_size, plain)) {
        return false;
    }
    // Stored entries face the same size and CRC test as deflated ones.
    if (plain.size() != info.uncompressed_size || checksum(plain) != info.crc)
        return false;

    data = new char[plain.size()];
    // The copy is skipped for an empty entry, because plain.data() may then be null.
    if (!plain.empty())
        std::memcpy(data, plain.data(), plain.size());
    size = plain.size();
    return true;
}

bool DataArchive::select(const std::string& name, std::string& normalized)
{
    normalized = normalizePath(name);
    // Names compare as the zip library compares them: up to a NUL.
    auto found = entries.find(std::string(normalized.c_str()));
    if (found == entries.end()) {
        logEntry("unable to read file from archive: %s", normalized);
        return false;
    }
    unz64_file_pos pos{found->second.first, found->second.second};
    // Jumps to the position saved by open, with no walk of the directory.
    return unzGoToFilePos64(zip, &pos) == UNZ_OK;
}

bool DataArchive::findEntry(const std::string& name, Entry& entry)
{
    if (!zip)
        return false;
    std::string n;
    if (!select(name, n))
        return false;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    int method = 0;
    int level = 0;
    // Opening the entry raw makes the library step past its local header, so the stream position
    // below is where the stored bytes begin.
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
        return false;
    entry.archive = identity;
    // For an encrypted entry, this offset is that of the cipher header.
    entry.dataOffset = unzGetCurrentFileZStreamPos64(zip);
    // Clamped to the archive's size, so a claimed range never reaches past the file.
    entry.storedSize = std::min<std::uint64_t>(info.compressed_size, fileSize);
    entry.size = info.uncompressed_size;
    unzCloseCurrentFile(zip);
    return true;
}

void DataArchive::close()
{
    // Does nothing when no archive is open, so open and the destructor can always call it.
    if (!zip)
        return;
    logEntry("%s", "Closed archive");
    unzClose(zip);
    zip = nullptr;
    fileSize = 0;
    entries.clear();
    identity.clear();
}

std::string DataArchive::normalizePath(const std::string& name)
{
    std::string n = name;
    // Only the separators change; the case is kept.
    std::replace(n.begin(), n.end(), '\\', '/');
    return n;
}
