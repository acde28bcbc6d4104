#pragma once

#include <string>

// std::sscanf for the directives the script loaders use: blanks, literal
// characters, "%*s", "%f", "%d", "%hu" and "%lld", read with the C library's
// own number conversions (so "nan", "inf" and hex floats read as they do
// there) but without the C scanner's set-up on every call. Any other
// directive hands the whole line to std::vsscanf. Returns what std::sscanf
// returns: the number of values stored, or EOF when the line ends before
// the first one.
int scanLine(const std::string& line, const char* format, ...) __attribute__((format(scanf, 2, 3)));
