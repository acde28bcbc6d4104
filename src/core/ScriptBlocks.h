#pragma once

#include <istream>
#include <string>

// Block-structured reading over ScriptReader lines, for the readers whose
// blocks nest (scene nodes, particle systems).

// The next line that holds a key; lines that held only a comment read as
// empty and are passed over. False at the end of the stream.
bool nextLine(std::istream& in, std::string& line);
// Skips a block whose head was just read, up to its matching '}'.
void skipNestedBlock(const std::string& head, std::istream& in);
