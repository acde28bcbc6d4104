/*
 * Writes n TABs to out; a zero or negative n writes nothing.
 */
#include "core/WriteIndent.h"

void writeIndent(std::ostream& out, int n)
{
    for (int i = 0; i < n; ++i)
        out << '\t';
}
