/*
 * Compares two dotted version texts part by part, each part compared as text once its leading
 * zeros are removed. The result is 0 when equal, 1 when own sorts after offered, -1 when before,
 * and 2 when the part counts differ.
 */
#include "update/Versions.h"

#include <vector>

#include "utility/Helpers.h"

namespace texavo {

namespace {

// "007" becomes "7"; an all-zero component keeps one "0" so that "00" equals "0".
std::string WithoutLeadingZeros(const std::string& component) {
  const size_t first = component.find_first_not_of('0');
  if (first == std::string::npos) return component.empty() ? component : "0";
  return component.substr(first);
}

}  // namespace

int CompareVersions(const std::string& own, const std::string& offered) {
  const std::vector<std::string> ownParts = SplitText(own, ".");
  const std::vector<std::string> offeredParts = SplitText(offered, ".");
  // Different part counts are not ordered at all: "1.2" against "1.2.0" gives 2.
  if (ownParts.size() != offeredParts.size()) return 2;
  for (size_t i = 0; i < ownParts.size(); ++i) {
    const int order =
        WithoutLeadingZeros(ownParts[i]).compare(WithoutLeadingZeros(offeredParts[i]));
    if (order != 0) return order > 0 ? 1 : -1;
  }
  return 0;
}

}  // namespace texavo
