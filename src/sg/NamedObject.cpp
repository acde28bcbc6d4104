/*
 * Copies and writes the name, the one field every named object carries; subclasses add their own
 * fields by overriding copyTo and write and calling these first.
 */
#include "sg/NamedObject.h"

#include "core/WriteIndent.h"

namespace SG {

NamedObject::~NamedObject() = default;

void NamedObject::copyTo(NamedObject& other) const
{
    other.name = name;
}

bool NamedObject::write(std::ostream& out, int indent) const
{
    if (!name.empty()) {
        writeIndent(out, indent + 1);
        out << "Name\t\"" << name << "\"\n";
    }
    return true;
}

} // namespace SG
