#pragma once

#include <string>

// A name behind a virtual destructor: the base of particle systems.
class NamedBase {
public:
    NamedBase() = default;
    virtual ~NamedBase();
    NamedBase(const NamedBase&) = delete;
    NamedBase& operator=(const NamedBase&) = delete;

    void setName(const std::string& text) { name = text; }
    const std::string& getName() const { return name; }

    std::string name;
};
