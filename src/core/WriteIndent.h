#pragma once

#include <ostream>

// Every script writer indents one TAB per nesting level.
void writeIndent(std::ostream& out, int n);
