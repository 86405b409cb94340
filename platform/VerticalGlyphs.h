#pragma once
// The vertical alternates of an OpenType font: the single substitutions of
// its "vrt2" feature (or, without one, its "vert" feature) read from the GSUB
// table, so that an "@" face sets punctuation and the long vowel mark the way
// a column wants them.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace platform {

// Glyph index -> vertical alternate. Empty for a missing, damaged or
// truncated table; a damaged subtable is passed over.
std::unordered_map<uint32_t, uint32_t> ReadVerticalSubstitutions(const uint8_t* gsub, size_t size);

} // namespace platform
