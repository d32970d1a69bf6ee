#pragma once
// A minimal TrueType font program, so tests can embed a font whose own
// records (family name, PostScript name, PANOSE, pitch) they choose. It maps
// the printable ASCII characters to empty glyphs 500 units wide.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct TrueTypeNames {
  std::string family;                // name record 1
  std::string postscriptName;        // name record 6
  std::vector<std::uint8_t> panose;  // 10 bytes, or empty for none
  bool fixedPitch = false;
};

std::vector<std::uint8_t> MinimalTrueType(const TrueTypeNames& names);

}  // namespace testsupport
