// Shader script loads through includes: shows that must load and crafted
// ones, each beside its floor, the bytes its files hold read once line by
// line. The ratio is what a load reads through its includes for each byte
// the files hold; the counters give what it kept on the heap (heap_mb), the
// shaders it registered and whether it was refused.
// No GL work: the scripts define shaders only.
#include "ScriptFloor.h"
#include "core/DataArchive.h"
#include "render/ShaderLoader.h"
#include "render/ShaderMgr.h"
#include "scripts/IncludeFanOut.h"
#include "scripts/ShaderScriptText.h"
#include "zip/AliasedZip.h"
#include "zip/Gzip.h"
#include "zip/ZipWriter.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The same password encrypts each archive entry in ShowFolder and opens the archive there; if the
// two differ, ShowFolder throws.
const char* const PASSWORD = "bench-password";

using Files = std::vector<std::pair<std::string, std::string>>;

// Shader blocks until the text holds `bytes`.
std::string shaderBlocks(const std::string& prefix, std::size_t bytes)
{
    // Forwards to the global overload with a local count, which it then ignores.
    int count = 0;
    return ::shaderBlocks(prefix, bytes, count);
}

// A folder of its own for one load: its files on disk, an optional archive
// (what `archive` lists, or the aliased names of one body), the top script.
struct Show {
    // top is the script a load starts from. disk is written as files, archive as encrypted stored
    // zip entries, and aliasedBody under every name in aliases. folders become empty directories,
    // and fifo makes pipe.shader a named pipe.
    std::string top = "top.shader";
    Files disk;
    Files archive;
    std::string aliasedBody;
    std::vector<std::string> aliases;
    std::vector<std::string> folders;
    bool fifo = false;
};

Show onDisk(Files files, const std::string& top = "top.shader")
{
    Show show;
    show.top = top;
    show.disk = std::move(files);
    return show;
}

// Appends count names, numbered from 10000 so each has five digits (i = 0 gives a10000.shader, i =
// 999 gives a10999.shader). It returns one include line per name.
std::string aliasNames(std::vector<std::string>& names, int count)
{
    std::string includes;
    for (int i = 0; i < count; ++i) {
        names.push_back("a" + std::to_string(10000 + i) + ".shader");
        includes += includeLines(names.back(), 1);
    }
    return includes;
}

// A fan-out from disk, its leaf one shader.
Show fanOut(const char* what)
{
    // Picks the IncludeFanOut case whose what matches. An unknown name throws logic_error when the
    // benchmark builds its show, not at registration.
    for (const IncludeFanOut& fan : IncludeFanOut::cases("", "shader"))
        if (fan.what == what) {
            Show show = onDisk(fan.scripts("Shader {\nName \"Leaf\"\n}\n"), "fan0.shader");
            show.folders.push_back("sub");
            return show;
        }
    throw std::logic_error("no such fan-out");
}

// 10,000 includes of what holds no script (empty scripts, or folders), then
// 2,600 of a 64 KiB script.
Show nothingThenABigScript(bool folders)
{
    // With 10,000 empties before it, big.shader is read 2,600 times, 65,536 * 2,600 = 170,393,600
    // bytes through includes, while the folder holds only about 64 KiB of it.
    Show show;
    std::string top;
    for (int i = 0; i < 10000; ++i) {
        std::string name = "e" + std::to_string(i) + ".shader";
        if (folders)
            show.folders.push_back(name);
        else
            show.disk.emplace_back(name, "");
        top += includeLines(name, 1);
    }
    show.disk.emplace_back("big.shader", shaderBlocks("Big", 64 * 1024));
    show.disk.emplace_back("top.shader", top + includeLines("big.shader", 2600));
    return show;
}

const std::vector<std::pair<const char*, std::function<Show()>>>& shows()
{
    // Built once. Each lambda builds its show only when its benchmark runs, so large bodies such
    // as the 40 MiB comment exist only during that run.
    static const std::vector<std::pair<const char*, std::function<Show()>>> table = {
        {"must/256_scripts_each_include_a_64k_library",
         [] {
             Show show;
             show.disk.emplace_back("library.shader", shaderBlocks("Library", 64 * 1024));
             std::string top;
             for (int i = 0; i < 256; ++i) {
                 show.disk.emplace_back("s" + std::to_string(i) + ".shader", includeLines("library.shader", 1));
                 top += includeLines("s" + std::to_string(i) + ".shader", 1);
             }
             show.disk.emplace_back("top.shader", top);
             return show;
         }},
        {"must/one_script_includes_100_bytes_1000_times",
         [] {
             Show show;
             // 1,000 includes of a 100-byte script: about 100,000 bytes read for about 100 held.
             show.disk = {{"small.shader", shaderBlocks("Small", 100)}, {"top.shader", includeLines("small.shader", 1000)}};
             return show;
         }},
        {"crafted/dev_zero", [] { return onDisk({{"top.shader", includeLines("/dev/zero", 1)}}); }},
        {"crafted/dev_urandom", [] { return onDisk({{"top.shader", includeLines("/dev/urandom", 1)}}); }},
        {"crafted/fifo",
         [] {
             Show show = onDisk({{"top.shader", includeLines("pipe.shader", 1)}});
             show.fifo = true;
             return show;
         }},
        {"crafted/10000_empty_scripts_then_a_64k_script_2600_times", [] { return nothingThenABigScript(false); }},
        {"crafted/10000_folders_then_a_64k_script_2600_times", [] { return nothingThenABigScript(true); }},
        {"crafted/1000_archive_names_of_one_1m_body",
         [] {
             // The archive lists 1,000 names of one 1 MiB body, so a load reads about 1,000 MiB
             // while held counts the body once.
             Show show;
             show.aliasedBody = shaderBlocks("Alias", 1 << 20);
             show.disk.emplace_back("top.shader", aliasNames(show.aliases, 1000));
             return show;
         }},
        {"crafted/1000_archive_names_of_one_1m_body_each_from_a_script_of_its_own",
         [] {
             Show show;
             show.aliasedBody = shaderBlocks("Alias", 1 << 20);
             std::string top;
             // The include text returned here is dropped; only the names are used, each included
             // from its own script s<i>.shader.
             aliasNames(show.aliases, 1000);
             for (std::size_t i = 0; i < show.aliases.size(); ++i) {
                 show.disk.emplace_back("s" + std::to_string(i) + ".shader", includeLines(show.aliases[i], 1));
                 top += includeLines("s" + std::to_string(i) + ".shader", 1);
             }
             show.disk.emplace_back("top.shader", top);
             return show;
         }},
        {"crafted/100_archive_names_of_one_256k_body",
         [] {
             Show show;
             show.aliasedBody = shaderBlocks("Alias", 256 * 1024);
             show.disk.emplace_back("top.shader", aliasNames(show.aliases, 100));
             return show;
         }},
        {"crafted/one_script_includes_64k_500_times",
         [] {
             Show show;
             show.disk = {{"big.shader", shaderBlocks("Big", 64 * 1024)}, {"top.shader", includeLines("big.shader", 500)}};
             return show;
         }},
        {"crafted/2000_archive_entries_included_once",
         [] {
             Show show;
             std::string top;
             for (int i = 0; i < 2000; ++i) {
                 std::string name = "entry" + std::to_string(i) + ".shader";
                 show.archive.emplace_back(name, "Shader {\nName \"Entry" + std::to_string(i) + "\"\n}\n");
                 top += includeLines(name, 1);
             }
             show.archive.emplace_back("top.shader", top);
             return show;
         }},
        {"crafted/4000_scripts_named_in_upper_case",
         [] {
             Show show;
             std::string top;
             for (int i = 0; i < 4000; ++i) {
                 show.disk.emplace_back("script" + std::to_string(i) + ".shader", "Shader {\nName \"S\"\n}\n");
                 top += includeLines("SCRIPT" + std::to_string(i) + ".SHADER", 1);
             }
             show.disk.emplace_back("top.shader", top);
             return show;
         }},
        {"crafted/fan_out_of_two_lines", [] { return fanOut("two lines"); }},
        {"crafted/fan_out_of_three_lines", [] { return fanOut("three lines"); }},
        {"crafted/fan_out_of_one_file_spelled_three_ways", [] { return fanOut("one file spelled three ways"); }},
        {"crafted/compressed_script_without_end",
         [] {
             // 40 << 20 = 41,943,040 bytes of '-' with ';' first and a line break every 1,000
             // bytes, gzip-compressed, so the file on disk is far smaller than what it unpacks to.
             std::string comment(40 << 20, '-');
             comment[0] = ';';
             for (std::size_t i = 1000; i < comment.size(); i += 1000)
                 comment[i] = '\n';
             return onDisk({{"top.gshader", gzipCompress(comment)}}, "top.gshader");
         }},
    };
    return table;
}

// Writes the show into a new folder and goes there for as long as it lives.
class ShowFolder {
public:
    // The folder is named by process id, and any leftover is removed first. cwd is taken in the
    // initializer, before the body changes directory, so the destructor returns to where the run
    // started. Relative include names then resolve inside the folder.
    explicit ShowFolder(const Show& show)
        : path(std::filesystem::temp_directory_path() / ("include_loads." + std::to_string(::getpid())))
        , cwd(std::filesystem::current_path())
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
        for (const auto& file : show.disk)
            std::ofstream(file.first, std::ios::binary) << file.second;
        for (const std::string& folder : show.folders)
            std::filesystem::create_directories(folder);
        if (show.fifo)
            ::mkfifo("pipe.shader", 0600);
        if (!show.aliases.empty())
            writeAliasedZip("show.zip", show.aliasedBody, show.aliases);
        // Archive entries are encrypted and stored without deflate, each with PASSWORD.
        if (!show.archive.empty()) {
            zipwriter::ZipWriter zip("show.zip");
            zipwriter::EntryOptions options;
            options.encrypted = true;
            options.deflated = false;
            for (const auto& entry : show.archive)
                zip.add(entry.first, entry.second, options, PASSWORD, "0123456789a");
            zip.close();
        }
        // An archive exists only when aliases or archive entries were given; otherwise loads go to
        // the disk.
        if (std::filesystem::exists("show.zip")) {
            archive = std::make_unique<DataArchive>();
            if (!archive->open("show.zip", PASSWORD))
                throw std::runtime_error("the bench's archive does not open");
        }
        // held is each file's content once, with the aliased body counted once however many names
        // it has; the floor reads exactly this.
        for (const auto& file : show.disk)
            held += file.second;
        for (const auto& file : show.archive)
            held += file.second;
        held += show.aliasedBody;
    }
    ~ShowFolder()
    {
        // The archive is closed before the folder it lives in is left and removed.
        archive.reset();
        std::filesystem::current_path(cwd);
        std::filesystem::remove_all(path);
    }

    std::unique_ptr<DataArchive> archive;
    // What the files hold, each once.
    std::string held;

private:
    std::filesystem::path path;
    std::filesystem::path cwd;
};

std::size_t heapInUse()
{
    // glibc's uordblks counts bytes in use in arena chunks and hblkhd bytes in mmapped blocks;
    // large allocations land in the latter, so both are summed.
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_IncludeLoad(benchmark::State& state, const std::function<Show()>& make)
{
    // The show and its folder are built before the timed loop, so writing files and archives is
    // never timed.
    const Show show = make();
    ShowFolder folder(show);
    double refused = 0;
    double shaders = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        // The loader lives in its own scope, so after is taken once it is destroyed: kept is what
        // stays on the heap, such as registered shaders. It is clamped to 0 when the heap shrank.
        std::size_t before = heapInUse();
        {
            ShaderLoader loader;
            try {
                // A show with an archive loads from it, otherwise from the disk folder. A thrown
                // runtime_error counts as refused, the same as a false return.
                bool loaded = folder.archive ? loader.loadFromArchive(show.top, folder.archive.get(), nullptr)
                                             : loader.load(show.top, nullptr);
                refused = loaded ? 0 : 1;
            } catch (const std::runtime_error&) {
                refused = 1;
            }
        }
        const std::size_t after = heapInUse();
        kept = after > before ? after - before : 0;
        // Counted before clearing; the manager is then emptied with timing paused, so each
        // iteration starts with no shaders and counts only its own. The counters report the last
        // iteration.
        shaders = ShaderMgr::instance->shaderCount();
        state.PauseTiming();
        ShaderMgr::instance->clear();
        state.ResumeTiming();
    }
    state.counters["heap_mb"] = double(kept) / (1 << 20);
    state.counters["shaders"] = shaders;
    state.counters["refused"] = refused;
}

// Bytes as lines a script may hold: a line break after every 4,096 bytes
// without one (a compressed file's bytes).
std::string asScriptLines(const std::string& bytes)
{
    // 10,000 bytes without a newline become 4,096 bytes, a break, 4,096, a break, then 1,808. A
    // newline in the input resets the run, so text that already has lines passes through
    // unchanged.
    std::string lines;
    std::size_t run = 0;
    for (char c : bytes) {
        lines += c;
        run = c == '\n' ? 0 : run + 1;
        if (run == 4096) {
            lines += '\n';
            run = 0;
        }
    }
    return lines;
}

// The floor: the bytes the show's files hold, read once line by line.
void BM_IncludeLoadFloor(benchmark::State& state, const std::function<Show()>& make)
{
    // The floor builds the same folder as the load, then reads its held bytes once, line by line.
    const Show show = make();
    ShowFolder folder(show);
    readLinesFloor(state, scriptOf(asScriptLines(folder.held)));
}

// Runs during static initialisation and registers two benchmarks per show, BM_IncludeLoad/<name>
// and BM_IncludeLoadFloor/<name>, each bound to that show's builder. Each runs for at least 0.2 s.
const bool registered = [] {
    for (const auto& show : shows()) {
        benchmark::RegisterBenchmark((std::string("BM_IncludeLoad/") + show.first).c_str(), BM_IncludeLoad, show.second)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
        benchmark::RegisterBenchmark((std::string("BM_IncludeLoadFloor/") + show.first).c_str(), BM_IncludeLoadFloor,
                                     show.second)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
    }
    return true;
}();

} // namespace
