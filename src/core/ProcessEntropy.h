#pragma once

#include <cstdint>

// A 64-bit seed from the system's entropy, for the tables whose keys a file
// chooses: each call draws a new one. Not the engine's seeded generator,
// whose sequence the show and the tests rely on.
uint64_t processEntropy();
