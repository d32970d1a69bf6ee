/*
 * Parses page lists such as "1-3, 5" into inclusive spans, and expands those spans against a
 * document's page count.
 */
#include "pdfsdk/PageRange.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_set>

namespace PdfSdk {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A positive page number and nothing else.
std::optional<int> ParsePage(std::string_view s) {
  s = Trim(s);
  if (s.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Out-of-range numbers, trailing text such as "2a", zero and negative values are all rejected.
  if (ec != std::errc() || end != s.data() + s.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<PageRange> PageRange::Parse(const std::string& text) {
  PageRange range;
  std::string_view rest = text;
  // Blank input is no range at all. An empty part between commas, as in "1,,2", or after a
  // trailing comma also fails below.
  if (Trim(rest).empty()) return std::nullopt;
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view part = rest.substr(0, comma);
    const auto dash = part.find('-');
    std::optional<int> first, last;
    if (dash == std::string_view::npos) {
      first = last = ParsePage(part);
    } else {
      first = ParsePage(part.substr(0, dash));
      last = ParsePage(part.substr(dash + 1));
    }
    // A reversed span such as "5-2" makes the whole text invalid, not just that part.
    if (!first || !last || *first > *last) return std::nullopt;
    range.spans_.emplace_back(*first, *last);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return range;
}

int PageRange::Last() const {
  int last = 0;
  for (const auto& [from, to] : spans_) last = std::max(last, to);
  return last;
}

std::vector<int> PageRange::Pages(int pageCount) const {
  std::vector<int> pages;
  std::unordered_set<int> seen;
  for (const auto& [from, to] : spans_) {
    // Pages past pageCount are dropped, and a repeated page keeps its first position: "5-6,1-5" on
    // a 10-page document gives 5,6,1,2,3,4.
    for (int p = from; p <= std::min(to, pageCount); ++p) {
      if (seen.insert(p).second) pages.push_back(p);
    }
  }
  return pages;
}

}  // namespace PdfSdk
