/*
 * Splits a text on a separator: "a,,b" on "," gives "a", "" and "b", and "a," gives "a" and "".
 */
#include "utility/Helpers.h"

namespace texavo {

std::vector<std::string> SplitText(const std::string& text, const std::string& separator) {
  if (separator.empty()) return {text};
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos;
       start = at + separator.size())
    pieces.push_back(text.substr(start, at - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace texavo
