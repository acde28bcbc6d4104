#pragma once

#include <string>

// The numbers of a script line after its first word, the key: "Size 1 2 3".

// Up to count (at most 4) floats into values; a value that does not scan,
// or is not finite, leaves its field as it was. The number set.
int readKeyFloats(const std::string& line, float* values, int count);

// Up to count (at most 3) ints into values, each clamped to the int range;
// the fields after the last one that scans stay as they were. The number read.
int readKeyInts(const std::string& line, int* values, int count);

// One int; false (value unchanged) when none scans.
bool readKeyInt(const std::string& line, int& value);
