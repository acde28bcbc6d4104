#pragma once

#include "core/Singleton.h"

#include <fstream>
#include <string>

// The program's one log, "application.log": one flushed line per entry,
// one TAB per open section, no time stamps. Writes while closed are dropped.
class Logger : public Singleton<Logger> {
public:
    Logger();
    ~Logger() override;

    bool open(const std::string& path);
    bool close();
    bool isOpen() const { return stream != nullptr; }

    bool beginSection(const std::string& name);
    bool endSection(const std::string& name);
    bool line(const std::string& text);
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    bool writeLine(const char* text);

    std::ofstream* stream = nullptr;
    int indent = 0;
};
