/*
 * Keeps program texts in a std::list, whose elements keep their addresses when others are added or
 * removed, so the name map can hold pointers into it.
 */
#include "render/ProgramList.h"

ProgramSource* ProgramList::find(const std::string& name)
{
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

void ProgramList::pushBack(ProgramSource program)
{
    records.push_back(std::move(program));
    // Per the class's rule, a name already present keeps pointing at the first record added under
    // it.
    byName.emplace(records.back().name, &records.back());
}

ProgramSource ProgramList::popFront()
{
    auto named = byName.find(records.front().name);
    // The name's entry is removed only when it points at the front record being taken out.
    if (named != byName.end() && named->second == &records.front())
        byName.erase(named);
    ProgramSource first = std::move(records.front());
    records.pop_front();
    return first;
}

void ProgramList::clear()
{
    byName.clear();
    records.clear();
}
