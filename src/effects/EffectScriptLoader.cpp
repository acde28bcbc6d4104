/*
 * Reads effect scripts line by line and turns each block whose opening line's first word matches a
 * registered EffectLoader keyword into an Effect, following "Include " lines into nested loaders.
 * load tries the data archive entry first and the disk file second, gathering the effects of one
 * read in a local vector that collected points to, then hands them on through deliver: to the
 * including loader's vector, else to EffectMgr, else deletes them. A nested loader built by
 * include shares its parent's loaders, archive and budget without owning the loaders, and knows
 * its parent for the loop and depth checks and the budget's log.
 */
#include "effects/EffectScriptLoader.h"

#include "core/DataArchive.h"
#include "core/FileBytes.h"
#include "core/Logger.h"
#include "core/MemoryBuffer.h"
#include "core/ScriptInput.h"
#include "effects/Effect.h"
#include "effects/EffectKinds.h"
#include "effects/EffectLoader.h"
#include "effects/EffectMgr.h"
#include "platform/FileOpen.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

EffectScriptLoader::EffectScriptLoader()
{
    // addLoader drops null entries, so a kind whose loader could not be made is simply absent from
    // keyword lookup.
    for (EffectLoader* loader : createEffectLoaders())
        addLoader(loader);
}

// Leaves loaders empty; copyForInclude fills them with the parent's pointers.
EffectScriptLoader::EffectScriptLoader(IncludeCopy) {}

EffectScriptLoader::~EffectScriptLoader()
{
    // Only the owning loader deletes the EffectLoader objects: an include copy holds the same
    // pointers, and deleting them there would free them under the parent.
    if (!isIncludeCopy)
        for (ListNode* node = loaders.last; node; node = node->prev)
            delete static_cast<EffectLoader*>(node->value);
    loaders.freeNodes();
}

bool EffectScriptLoader::addLoader(EffectLoader* loader)
{
    if (!loader)
        return false;
    // A loader added after setArchive gets the archive here; loaders present earlier got it from
    // setArchive.
    if (archive)
        loader->setArchive(archive);
    loaders.pushBack(loader);
    return true;
}

void EffectScriptLoader::setArchive(DataArchive* source)
{
    archive = source;
    for (ListNode* node = loaders.first; node; node = node->next)
        static_cast<EffectLoader*>(node->value)->setArchive(source);
}

// The first loader in registration order whose keyword compares equal wins; the comparison is
// exact and case-sensitive.
EffectLoader* EffectScriptLoader::findLoader(const std::string& word) const
{
    for (ListNode* node = loaders.first; node; node = node->next) {
        EffectLoader* loader = static_cast<EffectLoader*>(node->value);
        if (loader->getKeyword() == word)
            return loader;
    }
    return nullptr;
}

// "Flash {" gives "Flash". "Flash{" has no blank, so find returns npos and the whole line "Flash{"
// comes back, matching no keyword. A line starting with a blank gives an empty keyword.
std::string EffectScriptLoader::keywordOf(const std::string& line)
{
    if (!contains(line, "{"))
        return std::string();
    return line.substr(0, line.find(' '));
}

void EffectScriptLoader::copyForInclude(const EffectScriptLoader& other)
{
    // Any loaders this object owned are deleted first; after the copy it owns none, so
    // isIncludeCopy is set to keep the destructor from deleting the shared pointers.
    if (!isIncludeCopy)
        for (ListNode* node = loaders.last; node; node = node->prev)
            delete static_cast<EffectLoader*>(node->value);
    loaders.freeNodes();
    archive = other.archive;
    for (ListNode* node = other.loaders.first; node; node = node->next)
        loaders.pushBack(node->value);
    isIncludeCopy = true;
    progress = nullptr;
}

bool EffectScriptLoader::load(const std::string& name, ProgressCallback callback)
{
    // The callback goes to the loaders only when it is non-null, so a nested load with nullptr
    // leaves the loaders' callbacks unchanged.
    progress = callback;
    if (callback)
        for (ListNode* node = loaders.first; node; node = node->next)
            static_cast<EffectLoader*>(node->value)->setProgressCallback(callback);
    fileName = name;

    std::vector<Effect*> effects;
    // Puts back the previous collected pointer on every exit from load, a throw included.
    struct Collecting {
        std::vector<Effect*>*& slot;
        std::vector<Effect*>* saved;
        ~Collecting() { slot = saved; }
    } restore{collected, collected};
    // While this load runs, effects parsed here and those delivered by nested includes all gather
    // in the local vector.
    collected = &effects;

    // A thrown error stops the show; what was read before stays in the timeline.
    try {
        FileBytes bytes;
        DataArchive::Entry entry;
        // If the entry is missing or cannot be read, control falls through to the disk copy. If
        // the archive parse fails, the stop is logged and the effects read so far are kept until
        // the disk read replaces them.
        if (archive && archive->findEntry(name, entry)) {
            IncludeBudget::Read read(budget(),
                                     IncludeBudget::archiveEntry(entry.archive, entry.dataOffset, entry.storedSize,
                                                                 entry.size),
                                     reader());
            if (bytes.readEntry(archive, name)) {
                MemoryBuffer memory(bytes.data(), bytes.size());
                std::uint64_t stoppedAt = 0;
                if (parseSource(&memory, ScriptInput::NO_LIMIT, stoppedAt)) {
                    deliver(effects);
                    return true;
                }
                logStop(stoppedAt, bytes);
            }
        }

        // The disk copy is read as a stream, as the lines arrive, up to its
        // size. An include names a plain file only, looked at before it is
        // opened (opening a pipe waits for a writer, a device may never end);
        // the top-level script, which the program names, may be any file,
        // read as far as the budget lets it when it is not plain.
        platform::FileIdentity file;
        std::ifstream stream;
        // Only an include (parent set) has to be an identified regular file; the top-level script
        // may be anything openable.
        bool known = platform::identifyFile(name, file);
        bool refused = parent && (!known || !file.regular);
        // An include that could not be identified is refused without this log line.
        if (refused && known)
            IncludeBudget::logRefusal(reader(), "not a plain file");
        if (refused || !platform::openInput(stream, name, false)) {
            // The archive's partial read is all there is.
            deliver(effects);
            return false;
        }
        // The disk copy is read whole again: drop what the archive copy gave.
        discard(effects);
        IncludeBudget::Read read(budget(), IncludeBudget::diskFile(file.key, file.size, file.regular), reader());
        std::uint64_t stoppedAt = 0;
        // A regular file is capped at its identified size. Other files get NO_LIMIT, so only the
        // budget bounds them.
        bool ok = parseSource(stream.rdbuf(), file.regular ? file.size : ScriptInput::NO_LIMIT, stoppedAt);
        deliver(effects);
        // The file is read once more as bytes so logStop can find the line where the parse
        // stopped.
        if (!ok && bytes.readFile(name))
            logStop(stoppedAt, bytes);
        return ok;
    } catch (...) {
        // Effects finished before the throw, including those of nested includes, are handed on
        // before the error leaves load.
        deliver(effects);
        throw;
    }
}

bool EffectScriptLoader::parse(std::istream& in)
{
    // The stream has no file identity, so an empty Source is charged to the budget.
    IncludeBudget::Read read(budget(), IncludeBudget::Source(), reader());
    std::uint64_t stoppedAt = 0;
    if (in.fail() || in.bad())
        return true;
    return parseSource(in.rdbuf(), ScriptInput::NO_LIMIT, stoppedAt);
}

// include gives every nested loader the parent's budget(), so all reads of one load charge the
// top-level loader's ownBudget.
IncludeBudget& EffectScriptLoader::budget()
{
    return sharedBudget ? *sharedBudget : ownBudget;
}

IncludeBudget::Reader EffectScriptLoader::reader() const
{
    std::string where;
    if (parent)
        where = parent->fileName + " line " + std::to_string(parent->lineNumber);
    return {"Effect script", fileName, where};
}

bool EffectScriptLoader::parseSource(std::streambuf* source, std::uint64_t limit, std::uint64_t& stoppedAt)
{
    ScriptInput input(source, budget(), limit);
    std::istream in(&input);
    // A read past the budget throws out of the stream.
    in.exceptions(std::ios::badbit);
    bool ok = parseLines(in, input);
    // Set even when the parse fails, so logStop can locate the failing line.
    stoppedAt = input.position();
    return ok;
}

bool EffectScriptLoader::parseLines(std::istream& in, ScriptInput& input)
{
    while (!in.fail() && !in.bad()) {
        std::string line = readLine(in);
        if (line.empty() && in.eof())
            break;

        if (contains(line, "Include ")) {
            // The current line count of the input, plus one when the include line was the last of
            // the stream.
            lineNumber = input.lines() + (in.eof() ? 1 : 0);
            // A failed include ends the whole parse with false.
            if (!include(quoted(line)))
                return false;
            continue;
        }

        std::string keyword = keywordOf(line);
        // A line that is neither an include nor a known block opener is skipped.
        EffectLoader* loader = keyword.empty() ? nullptr : findLoader(keyword);
        if (loader) {
            Effect* effect = loader->create();
            if (!effect)
                return false;
            // The effect is deleted here if parseBlock returns false or throws, and when it
            // finishes outside load with no EffectMgr.
            std::unique_ptr<Effect> owned(effect);
            if (!loader->parseBlock(in, effect))
                return false;
            if (collected)
                collected->push_back(owned.release());
            else if (EffectMgr::instance)
                EffectMgr::instance->addEffect(owned.release());
        }
        // Called once for each line or block handled, only when load was given a callback.
        if (progress)
            progress();
    }
    return true;
}

bool EffectScriptLoader::include(const std::string& name)
{
    // The nested loader lives on this stack frame; as an include copy it does not delete the
    // shared loaders when the frame ends.
    EffectScriptLoader nested(IncludeCopy{});
    nested.copyForInclude(*this);
    nested.fileName = name;
    nested.parent = this;
    std::string key = platform::resolvePath(name);
    bool loop = false;
    // Walks from this loader up through its parents and compares resolved paths, so a script that
    // includes itself directly or through others is flagged. An empty name skips the test.
    for (const EffectScriptLoader* loader = this; loader && !name.empty() && !loop; loader = loader->parent) {
        // The top-level script's key is found here; every other loader keeps its own.
        if (!loader->fileName.empty())
            loop = key == (loader->key.empty() ? platform::resolvePath(loader->fileName) : loader->key);
    }
    // Given the loop flag and the new depth against MAX_INCLUDE_DEPTH before the nested script is
    // read.
    IncludeBudget::checkNesting(nested.reader(), loop, depth + 1, MAX_INCLUDE_DEPTH);
    nested.key = key;
    nested.depth = depth + 1;
    nested.sharedBudget = &budget();
    // The nested load has no progress callback; its effects reach this loader's collected vector
    // through its deliver.
    return nested.load(name, nullptr);
}

void EffectScriptLoader::deliver(std::vector<Effect*>& effects)
{
    std::vector<Effect*>* outer = nullptr;
    // The parent has a collected vector only while its own load runs; an include reached through
    // parse() delivers straight to EffectMgr.
    if (parent && parent->collected)
        outer = parent->collected;
    for (Effect* effect : effects) {
        if (outer)
            outer->push_back(effect);
        else if (EffectMgr::instance)
            EffectMgr::instance->addEffect(effect);
        else
            delete effect;
    }
    // Emptied so the caller no longer holds pointers whose ownership has passed on.
    effects.clear();
}

void EffectScriptLoader::discard(std::vector<Effect*>& effects)
{
    for (Effect* effect : effects)
        delete effect;
    effects.clear();
}

void EffectScriptLoader::logStop(std::uint64_t at, const FileBytes& bytes) const
{
    if (!Logger::instance)
        return;
    // Position 0 means nothing was read, and a position past the bytes cannot be mapped to a line,
    // so only the file name is logged.
    if (at == 0 || at > bytes.size()) {
        Logger::instance->printf("Effect script %s stopped", fileName.c_str());
        return;
    }
    // The last line read ends just before the position (its line feed included).
    const char* begin = bytes.data();
    // Example: bytes "a\nb\nc" with at 4. last points at the line feed after b, one line feed lies
    // before it, so the number is 2; start walks back to b, and the span "b\n" reads as "b".
    const char* last = begin + at - 1;
    int number = 1 + static_cast<int>(std::count(begin, last, '\n'));
    const char* start = last;
    while (start > begin && start[-1] != '\n')
        --start;
    MemoryBuffer memory(start, std::size_t(last - start) + 1);
    std::istream lineIn(&memory);
    std::string text = readLine(lineIn);
    Logger::instance->printf("Effect script %s stopped at line %d: %s", fileName.c_str(), number, text.c_str());
}
