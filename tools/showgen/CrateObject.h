#pragma once

#include <string>

// The show's LightWave object: a closed unit crate with a UV map on its
// colour channel, a colour map, wooden sides and metal lids.
constexpr const char* CRATE_FILE = "data/obj/crate.lwo";
constexpr const char* CRATE_SIDES = "crate.wood";
constexpr const char* CRATE_LIDS = "crate.metal";

std::string crateObject();
bool writeCrate(const std::string& path);
