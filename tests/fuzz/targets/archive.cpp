// The data archive: the bytes as a zip file, every entry read with the
// password.
#include "FuzzTarget.h"

#include "core/ArchivePassword.h"
#include "core/DataArchive.h"
#include "zip/ZipWriter.h"

#include <unzip.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {
// Every run writes its input to this one path and then opens it twice: once with the zip library
// and once with the archive class. Each run overwrites the last run's file.
const char* const ARCHIVE = "fuzz.zip";
}

// The names to read are collected first with the zip library, and then the archive class looks
// each one up and reads it. A bad or missing entry only makes one lookup or read fail; it does not
// end the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeFile(ARCHIVE, fuzz::text(data, size));
    // The entry names, as the zip library lists them.
    std::vector<std::string> names = {"a.txt", "data\\b.txt"};
    // For input that is not a zip, unzOpen returns null and only the two fixed names are tried.
    if (unzFile zip = unzOpen(ARCHIVE)) {
        // The cap of 16 counts the two fixed names too. At most 14 listed names are added, however
        // many entries the directory claims.
        for (int status = unzGoToFirstFile(zip); status == UNZ_OK && names.size() < 16;
             status = unzGoToNextFile(zip)) {
            unz_file_info info;
            // The buffer size is passed to the library so that no more than 256 bytes are written
            // into it.
            char name[256];
            if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
                names.push_back(name);
        }
        unzClose(zip);
    }
    DataArchive archive;
    if (archive.open(ARCHIVE, archivePassword())) {
        for (const std::string& name : names) {
            DataArchive::Entry entry;
            // The lookup's result is not used. Only readFile's outcome decides whether a buffer is
            // freed.
            archive.findEntry(name, entry);
            char* bytes = nullptr;
            size_t length = 0;
            // Only a successful read hands back a buffer, which is allocated with new[] and freed
            // here with delete[]. On failure there is nothing to free.
            if (archive.readFile(name, bytes, length))
                delete[] bytes;
        }
    }
    return 0;
}

// There are three seeds. In kind 0 the plain entry is stored and the encrypted one is deflated. In
// kind 1 the plain entry is deflated and the encrypted one is stored. In kind 2 both are deflated
// and the encrypted entry also has the time check.
std::vector<std::string> fuzzSeeds()
{
    const std::string header = "0123456789a";
    const std::string text = "Image {\n\tName \"a.tga\"\n}\n";
    std::vector<std::string> seeds;
    for (int kind = 0; kind < 3; ++kind) {
        {
            // The inner block ends the writer's life, so its destructor has run before seed.zip is
            // read back below.
            zipwriter::ZipWriter zip("seed.zip");
            zipwriter::EntryOptions plain;
            plain.deflated = kind != 0;
            zipwriter::EntryOptions secret;
            secret.encrypted = true;
            secret.deflated = kind != 1;
            secret.timeCheck = kind == 2;
            zip.add("a.txt", text, plain);
            // This is written with a forward slash, while the target also looks up "data\\b.txt",
            // so both separators are tried.
            zip.add("data/b.txt", text + text, secret, archivePassword(), header);
        }
        std::ifstream in("seed.zip", std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // All three seeds reuse seed.zip, each overwriting the last, so it is removed once at the end.
    std::remove("seed.zip");
    return seeds;
}
