#include "core/IncludeBudget.h"

#include "core/DataArchive.h"
#include "core/Logger.h"
#include "platform/FileOpen.h"

#include <stdexcept>

std::string IncludeBudget::archiveEntry(const std::string& name)
{
    return "entry " + DataArchive::normalizePath(name);
}

std::string IncludeBudget::diskFile(const std::string& path, std::uint64_t* bytes)
{
    platform::FileIdentity identity;
    if (!platform::identifyFile(path, identity))
        return std::string();
    if (bytes)
        *bytes = identity.size;
    return "file " + identity.key;
}

IncludeBudget::Read::Read(IncludeBudget& budget, const std::string& source, const char* script,
                          const std::string& name)
    : budget(budget)
{
    if (budget.openReads.empty()) {
        budget.sources.clear();
        budget.firstCost = 0;
        budget.repeatCost = 0;
    }
    bool repeat = !source.empty() && !budget.sources.insert(source).second;
    if (repeat) {
        budget.repeatCost += READ_COST;
        std::uint64_t allowed = REPEAT_FACTOR * budget.firstCost + REPEAT_FLOOR;
        if (budget.repeatCost > allowed) {
            if (Logger::instance)
                Logger::instance->printf("%s include \"%s\" refused: the scripts read again come to %llu bytes, "
                                         "more than %llu times the %llu of the scripts read once and %llu more",
                                         script, name.c_str(), static_cast<unsigned long long>(budget.repeatCost),
                                         static_cast<unsigned long long>(REPEAT_FACTOR),
                                         static_cast<unsigned long long>(budget.firstCost),
                                         static_cast<unsigned long long>(REPEAT_FLOOR));
            throw std::runtime_error(std::string("PARSE ERROR! ") + script
                                     + " includes read the same scripts too often: " + name);
        }
    } else {
        budget.firstCost += READ_COST;
    }
    budget.openReads.push_back(repeat);
}

IncludeBudget::Read::~Read()
{
    budget.openReads.pop_back();
}

void IncludeBudget::charge(std::uint64_t bytes)
{
    if (!openReads.empty() && openReads.back())
        repeatCost += bytes;
    else
        firstCost += bytes;
}
