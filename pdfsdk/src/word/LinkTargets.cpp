/*
 * Names link targets by page and rounded top, records where each written paragraph starts and how
 * far down it reaches, and, once every page is written, matches each target to a paragraph offset
 * in the body. Unwrap collects edits that strip the links to a given set of names while keeping
 * their text, and ApplyEdits applies any set of non-overlapping edits to that body in one pass.
 */
#include "word/LinkTargets.h"

#include <algorithm>
#include <cmath>

namespace PdfSdk::Word {

const std::string& LinkTargets::Name(int page, float top) {
  // Tops are rounded to whole points, so 99.6 and 100.4 on page 3 share one target named
  // _Toc3_100; std::map keeps the returned reference valid as later names are added.
  const std::pair<int, int> key{page, static_cast<int>(std::lround(top))};
  auto it = targets_.find(key);
  if (it == targets_.end())
    it =
        targets_.emplace(key, "_Toc" + std::to_string(key.first) + "_" + std::to_string(key.second))
            .first;
  return it->second;
}

void LinkTargets::Paragraph(size_t offset, int page, float bottom) {
  places_.push_back({offset, page, bottom});
}

std::vector<LinkTargets::Placed> LinkTargets::Resolve() const {
  std::vector<Placed> out;
  out.reserve(targets_.size());
  for (const auto& [key, name] : targets_) {
    const auto [page, top] = key;
    // The binary search for the page's first paragraph relies on places_ being in page order, as
    // Paragraph's callers promise.
    auto it = std::lower_bound(places_.begin(), places_.end(), page,
                               [](const Place& p, int n) { return p.page < n; });
    // A point of rounding above the top still counts: the view opens just
    // above the heading's baseline box.
    while (it != places_.end() && it->page == page && it->bottom <= static_cast<float>(top) - 1)
      ++it;
    // Example: a target at top 200, with paragraphs reaching to 150, 199.5 and 230, skips the
    // first (150 <= 199) and takes the one reaching to 199.5. A page never written gives npos, as
    // does one with no paragraph reaching below that limit.
    const bool found = it != places_.end() && it->page == page;
    out.push_back({name, found ? it->offset : std::string::npos});
  }
  return out;
}

void ApplyEdits(std::string& text, std::vector<TextEdit> edits) {
  if (edits.empty()) return;
  // Edits must not overlap: once sorted, each must start no earlier than where the one before it
  // ended.
  std::sort(edits.begin(), edits.end(),
            [](const TextEdit& a, const TextEdit& b) { return a.at < b.at; });
  std::string out;
  size_t grows = 0;
  // Reserves room for the inserted bytes without subtracting the erased ones, which is an upper
  // bound on the result's size.
  for (const TextEdit& e : edits) grows += e.insert.size();
  out.reserve(text.size() + grows);
  size_t from = 0;
  for (const TextEdit& e : edits) {
    out.append(text, from, e.at - from);
    out += e.insert;
    // Example: "abcdef" with {at 1, erase 2, "X"} and {at 4, erase 0, "Y"} gives "a" + "X" + "d" +
    // "Y" + "ef" = "aXdYef".
    from = e.at + e.erase;
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

void Unwrap(const std::string& text, size_t from, const std::string& open, const std::string& close,
            const std::set<std::string>& names, std::vector<TextEdit>& edits) {
  if (names.empty()) return;
  for (size_t at = text.find(open, from); at != std::string::npos;
       at = text.find(open, at + open.size())) {
    const size_t nameEnd = text.find('"', at + open.size());
    const size_t openEnd = nameEnd == std::string::npos ? nameEnd : text.find('>', nameEnd);
    const size_t end = openEnd == std::string::npos ? openEnd : text.find(close, openEnd);
    // An opening without its closing quote, '>' or close ends the whole scan, so no later link is
    // examined.
    if (end == std::string::npos) return;
    // The name is what lies between open and the next quote; a link to any other name is left
    // alone, and the search goes on past this open.
    if (!names.count(text.substr(at + open.size(), nameEnd - at - open.size()))) continue;
    // Two erasures, the opening tag through its '>' and the close found after it, so the link's
    // inner text stays where it was.
    edits.push_back({at, openEnd + 1 - at, {}});
    edits.push_back({end, close.size(), {}});
  }
}

}  // namespace PdfSdk::Word
