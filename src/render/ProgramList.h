#pragma once

#include "core/NameHash.h"

#include <list>
#include <string>

// One ARB program text of the shader script, compiled on first request.
struct ProgramSource {
    std::string name;
    // The whole text handed to the driver, from "!!ARBvp1.0" or "!!ARBfp1.0" to "END".
    std::string source;
    // The OpenGL program name; 0 until compiled.
    unsigned id = 0;
    // The driver refused the text: the program is reported as 0.
    bool failed = false;
};

// The program texts of one kind in the order they were added, found by name
// without a walk: a name finds the first record added under it.
class ProgramList {
public:
    ProgramSource* find(const std::string& name);
    void pushBack(ProgramSource program);
    // Takes the first record out.
    ProgramSource popFront();
    void clear();

    const ProgramSource& front() const { return records.front(); }
    std::size_t size() const { return records.size(); }
    bool empty() const { return records.empty(); }
    std::list<ProgramSource>::const_iterator begin() const { return records.begin(); }
    std::list<ProgramSource>::const_iterator end() const { return records.end(); }

    // The names, for a look at how they spread over the table's buckets.
    const NameMap<ProgramSource*>& names() const { return byName; }

private:
    std::list<ProgramSource> records;
    NameMap<ProgramSource*> byName;
};
