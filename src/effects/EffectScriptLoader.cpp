#include "effects/EffectScriptLoader.h"

#include "core/FileBytes.h"
#include "core/Logger.h"
#include "core/MemoryBuffer.h"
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
    for (EffectLoader* loader : createEffectLoaders())
        addLoader(loader);
}

EffectScriptLoader::EffectScriptLoader(IncludeCopy) {}

EffectScriptLoader::~EffectScriptLoader()
{
    if (!isIncludeCopy)
        for (ListNode* node = loaders.last; node; node = node->prev)
            delete static_cast<EffectLoader*>(node->value);
    loaders.freeNodes();
}

bool EffectScriptLoader::addLoader(EffectLoader* loader)
{
    if (!loader)
        return false;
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

EffectLoader* EffectScriptLoader::findLoader(const std::string& word) const
{
    for (ListNode* node = loaders.first; node; node = node->next) {
        EffectLoader* loader = static_cast<EffectLoader*>(node->value);
        if (loader->getKeyword() == word)
            return loader;
    }
    return nullptr;
}

std::string EffectScriptLoader::keywordOf(const std::string& line)
{
    if (!contains(line, "{"))
        return std::string();
    return line.substr(0, line.find(' '));
}

void EffectScriptLoader::copyForInclude(const EffectScriptLoader& other)
{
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
    progress = callback;
    if (callback)
        for (ListNode* node = loaders.first; node; node = node->next)
            static_cast<EffectLoader*>(node->value)->setProgressCallback(callback);
    fileName = name;

    std::vector<Effect*> effects;
    struct Collecting {
        std::vector<Effect*>*& slot;
        std::vector<Effect*>* saved;
        ~Collecting() { slot = saved; }
    } restore{collected, collected};
    collected = &effects;

    // A thrown error stops the show; what was read before stays in the timeline.
    try {
        FileBytes bytes;
        if (bytes.readEntry(archive, name)) {
            MemoryBuffer memory(bytes.data(), bytes.size());
            std::istream in(&memory);
            if (parseSource(in, IncludeBudget::archiveEntry(name), bytes.size())) {
                deliver(effects);
                return true;
            }
            logStop(in, bytes);
        }

        // The disk copy is read as a stream, as the lines arrive.
        std::ifstream file;
        if (!platform::openInput(file, name, false)) {
            // The archive's partial read is all there is.
            deliver(effects);
            return false;
        }
        // The disk copy is read whole again: drop what the archive copy gave.
        discard(effects);
        std::uint64_t size = 0;
        std::string source = IncludeBudget::diskFile(name, &size);
        bool ok = parseSource(file, source, size);
        deliver(effects);
        if (!ok && bytes.readFile(name))
            logStop(file, bytes);
        return ok;
    } catch (...) {
        deliver(effects);
        throw;
    }
}

bool EffectScriptLoader::parse(std::istream& in)
{
    return parseSource(in, std::string(), 0);
}

IncludeBudget& EffectScriptLoader::budget()
{
    return sharedBudget ? *sharedBudget : ownBudget;
}

bool EffectScriptLoader::parseSource(std::istream& in, const std::string& sourceKey, std::uint64_t bytes)
{
    IncludeBudget::Read read(budget(), sourceKey, "Effect script", fileName);
    budget().charge(bytes);
    while (!in.fail() && !in.bad()) {
        std::string line = readLine(in);
        if (line.empty() && in.eof())
            break;

        if (contains(line, "Include ")) {
            if (!include(quoted(line)))
                return false;
            continue;
        }

        std::string keyword = keywordOf(line);
        EffectLoader* loader = keyword.empty() ? nullptr : findLoader(keyword);
        if (loader) {
            Effect* effect = loader->create();
            if (!effect)
                return false;
            std::unique_ptr<Effect> owned(effect);
            if (!loader->parseBlock(in, effect))
                return false;
            if (collected)
                collected->push_back(owned.release());
            else if (EffectMgr::instance)
                EffectMgr::instance->addEffect(owned.release());
        }
        if (progress)
            progress();
    }
    return true;
}

bool EffectScriptLoader::include(const std::string& name)
{
    std::string key = platform::resolvePath(name);
    for (const EffectScriptLoader* loader = this; loader && !name.empty(); loader = loader->parent)
        if (!loader->fileName.empty() && platform::resolvePath(loader->fileName) == key)
            throw std::runtime_error("PARSE ERROR! Effect script includes itself: " + name);
    if (depth + 1 > MAX_INCLUDE_DEPTH)
        throw std::runtime_error("PARSE ERROR! Effect script includes nested too deeply: " + name);

    EffectScriptLoader nested(IncludeCopy{});
    nested.copyForInclude(*this);
    nested.parent = this;
    nested.depth = depth + 1;
    nested.sharedBudget = &budget();
    return nested.load(name, nullptr);
}

void EffectScriptLoader::deliver(std::vector<Effect*>& effects)
{
    std::vector<Effect*>* outer = nullptr;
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
    effects.clear();
}

void EffectScriptLoader::discard(std::vector<Effect*>& effects)
{
    for (Effect* effect : effects)
        delete effect;
    effects.clear();
}

void EffectScriptLoader::logStop(std::istream& in, const FileBytes& bytes) const
{
    if (!Logger::instance)
        return;
    in.clear();
    std::streamoff at = in.tellg();
    if (at <= 0 || std::size_t(at) > bytes.size()) {
        Logger::instance->printf("Effect script %s stopped", fileName.c_str());
        return;
    }
    // The last line read ends just before the position (its line feed included).
    const char* begin = bytes.data();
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
