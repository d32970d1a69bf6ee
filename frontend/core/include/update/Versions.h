#pragma once
// Comparison of dotted version texts ("1.0.0.18").
#include <string>

namespace texavo {

// -1 when own is older than offered, 1 when newer, 0 when equal, 2 when the
// two have different numbers of components (never an update). Components are
// compared as text after leading zeros are dropped, so "10" sorts before "9".
int CompareVersions(const std::string& own, const std::string& offered);

}  // namespace texavo
