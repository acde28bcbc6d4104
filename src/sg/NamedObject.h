#pragma once

#include <ostream>
#include <string>

namespace SG {

// A name: the base of nodes, scenes and controllers.
class NamedObject {
public:
    NamedObject() = default;
    virtual ~NamedObject();
    NamedObject(const NamedObject&) = delete;
    NamedObject& operator=(const NamedObject&) = delete;

    virtual void copyTo(NamedObject& other) const;
    // The "Name" line one TAB deeper than indent, when there is a name.
    virtual bool write(std::ostream& out, int indent) const;

    void setName(const std::string& text) { name = text; }
    const std::string& getName() const { return name; }

    std::string name;
};

} // namespace SG
