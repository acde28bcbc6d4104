#pragma once

#include "core/IncludeBudget.h"
#include "core/List.h"
#include "core/ProgressCallback.h"
#include "core/ScriptReader.h"

#include <istream>
#include <string>
#include <vector>

class DataArchive;
class FileBytes;
class ScriptInput;
class Effect;
class EffectLoader;

// Reads an effect script into the timeline: one loader per effect kind, a
// block opened by a line holding "{" whose first word is a kind's keyword,
// "Include " lines followed into further scripts. Each script is read from
// the data archive first and from disk second. Effects reach EffectMgr once
// a script has been read, so a disk read after a failed archive read does
// not add the same effects twice.
class EffectScriptLoader : public ScriptReader {
public:
    // Nested includes deeper than this are a script error, and so are
    // includes that read the same scripts again past what IncludeBudget
    // lets one load read.
    static constexpr int MAX_INCLUDE_DEPTH = 16;

    // Registers the loaders of every effect kind built.
    EffectScriptLoader();
    ~EffectScriptLoader() override;
    EffectScriptLoader(const EffectScriptLoader&) = delete;
    EffectScriptLoader& operator=(const EffectScriptLoader&) = delete;

    // Takes ownership; false for null.
    bool addLoader(EffectLoader* loader);
    void setArchive(DataArchive* source);
    EffectLoader* findLoader(const std::string& word) const;
    // The text before the first blank of a line holding "{"; else empty.
    static std::string keywordOf(const std::string& line);
    // Shares the other loader's archive and loaders; no progress callback.
    void copyForInclude(const EffectScriptLoader& other);

    bool load(const std::string& fileName, ProgressCallback callback);
    bool parse(std::istream& in);

private:
    struct IncludeCopy {};
    // Without loaders of its own, for copyForInclude.
    explicit EffectScriptLoader(IncludeCopy);
    // parse, inside a read of the budget: at most `limit` bytes of the
    // source; stoppedAt: the read position where the parse ended.
    bool parseSource(std::streambuf* source, std::uint64_t limit, std::uint64_t& stoppedAt);
    bool parseLines(std::istream& in, ScriptInput& input);
    // The budget of the load: the top-level loader's.
    IncludeBudget& budget();
    // This script and the include line that names it, for the budget's log.
    IncludeBudget::Reader reader() const;
    bool include(const std::string& name);
    // Hands the effects of one read on: to the including script, or to EffectMgr.
    void deliver(std::vector<Effect*>& effects);
    static void discard(std::vector<Effect*>& effects);
    // Logs the line at which a parse of the script gave up: the read
    // position `at` in the script's bytes.
    void logStop(std::uint64_t at, const FileBytes& bytes) const;

    ProgressCallback progress = nullptr;
    DataArchive* archive = nullptr;
    bool isIncludeCopy = false;
    List loaders;

    // Where the loader is, for the include-loop test.
    std::string fileName;
    std::string key; // an included script's name as the loop test compares it
    int lineNumber = 0; // of the include line read last
    const EffectScriptLoader* parent = nullptr;
    int depth = 0;
    IncludeBudget ownBudget;
    IncludeBudget* sharedBudget = nullptr;
    // The effects of the read in progress.
    std::vector<Effect*>* collected = nullptr;
};
