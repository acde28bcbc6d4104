/*
 * Decodes a whole sound, from memory or from a file, into interleaved 8- or 16-bit frames through
 * libsndfile. decodeSound wraps the bytes in a MemoryFile served by the callbacks below for
 * sf_open_virtual, while decodeSoundFile opens the resolved path directly. Both hand the handle
 * and its SF_INFO to decodeOpened, which reads in chunks, keeps at most two channels, checks the
 * result and closes the handle. Each entry empties the sound first, so every failure leaves it
 * empty.
 */
#include "platform/SndfileDecoder.h"

#include "platform/FileOpen.h"

#include <sndfile.h>

#include <cstring>
#include <string>

namespace {

// A read-only file over a memory buffer for sf_open_virtual.
struct MemoryFile {
    const uint8_t* bytes;
    sf_count_t size;
    // The read cursor: memorySeek keeps it within 0..size and memoryRead advances it by what it
    // copied.
    sf_count_t position;
};

sf_count_t memoryLength(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

// Any whence other than SEEK_SET or SEEK_CUR counts from the end. A target before 0 or past size
// is refused with -1 and the position is left as it was; e.g. size 100, position 40, SEEK_CUR with
// -50 fails because -50 < -40. Seeking exactly to size is allowed.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile* file = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->size;
    if (offset < -base || offset > file->size - base)
        return -1;
    file->position = base + offset;
    return file->position;
}

// Copies at most what lies after the position; at the end, or past it, it returns 0.
sf_count_t memoryRead(void* out, sf_count_t count, void* user)
{
    MemoryFile* file = static_cast<MemoryFile*>(user);
    sf_count_t left = file->size - file->position;
    if (count > left)
        count = left;
    if (count <= 0)
        return 0;
    std::memcpy(out, file->bytes + file->position, size_t(count));
    file->position += count;
    return count;
}

// The buffer is only opened with SFM_READ; writes report nothing written.
sf_count_t memoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t memoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

// Only signed or unsigned 8-bit PCM gives 1-byte output; every other subformat is kept as 16-bit.
bool isEightBit(int format)
{
    int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8;
}

// Reads every frame of an open file into the sound; closes the file.
bool decodeOpened(SNDFILE* file, const SF_INFO& info, platform::DecodedSound& sound)
{
    sound = platform::DecodedSound();
    if (!file)
        return false;
    bool ok = info.channels > 0 && info.samplerate > 0;
    if (ok) {
        const int channels = info.channels;
        // Channels past the second are dropped; a mono source stays mono.
        const uint32_t kept = channels >= 2 ? 2 : 1;
        const uint32_t bytesPerValue = isEightBit(info.format) ? 1 : 2;
        const uint64_t limit = UINT32_MAX;
        // Reads about 65536 shorts at a time; e.g. 6 channels give 10922 frames, 65532 values. The
        // guard covers more than 65536 channels.
        sf_count_t chunkFrames = 65536 / channels;
        if (chunkFrames < 1)
            chunkFrames = 1;
        std::vector<short> chunk(size_t(chunkFrames) * size_t(channels));
        sf_count_t total = 0;
        sf_count_t got;
        while (ok && (got = sf_readf_short(file, chunk.data(), chunkFrames)) > 0) {
            total += got;
            size_t at = sound.data.size();
            uint64_t bytes = uint64_t(got) * kept * bytesPerValue;
            // The check runs before resizing, so a sound that would pass UINT32_MAX bytes fails
            // without growing further.
            if (at + bytes > limit) {
                ok = false;
                break;
            }
            sound.data.resize(at + size_t(bytes));
            uint8_t* out = sound.data.data() + at;
            for (sf_count_t f = 0; f < got; ++f) {
                const short* in = &chunk[size_t(f) * size_t(channels)];
                for (uint32_t c = 0; c < kept; ++c) {
                    // The high byte of each 16-bit value becomes the signed 8-bit value; e.g. -256
                    // >> 8 gives -1.
                    if (bytesPerValue == 1) {
                        *out++ = uint8_t(int8_t(in[c] >> 8));
                    } else {
                        // memcpy writes the value in native byte order and does not need out to be
                        // 2-byte aligned.
                        std::memcpy(out, &in[c], 2);
                        out += 2;
                    }
                }
            }
        }
        // A damaged stream reports an error; one cut short delivers fewer
        // frames than its header counts. MPEG lengths are estimates, so
        // there only the error counts.
        bool estimated = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
        if (sf_error(file) != SF_ERR_NO_ERROR || total == 0)
            ok = false;
        // A header count of 0 or SF_COUNT_MAX gives no length to compare with, so the shortfall
        // check is skipped.
        if (!estimated && info.frames > 0 && info.frames != SF_COUNT_MAX && total < info.frames)
            ok = false;
        sound.frequency = uint32_t(info.samplerate);
        sound.channels = kept;
        sound.bytesPerValue = bytesPerValue;
    }
    // Each opened handle is closed here, on success and on failure alike.
    sf_close(file);
    if (!ok)
        sound = platform::DecodedSound();
    return ok;
}

} // namespace

namespace platform {

bool decodeSound(const void* data, size_t length, DecodedSound& sound)
{
    sound = DecodedSound();
    // sf_count_t is signed 64-bit, so a longer length could not be given as the size.
    if (!data || length == 0 || length > size_t(INT64_MAX))
        return false;
    // The MemoryFile lives on this stack frame; decodeOpened closes the handle before returning,
    // so no callback runs after it is gone.
    MemoryFile memory{static_cast<const uint8_t*>(data), sf_count_t(length), 0};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    return decodeOpened(file, info, sound);
}

bool decodeSoundFile(const char* path, DecodedSound& sound)
{
    sound = DecodedSound();
    if (!path || !*path)
        return false;
    std::string resolved = resolvePath(path);
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open(resolved.c_str(), SFM_READ, &info);
    return decodeOpened(file, info, sound);
}

} // namespace platform
