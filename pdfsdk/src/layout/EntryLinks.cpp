#include "layout/EntryLinks.h"

#include <algorithm>
#include <cctype>

namespace PdfSdk::Layout {
namespace {

// A title as compared: letters and digits only, ASCII in lower case, so
// blanks, leaders, line ends and punctuation do not matter.
std::string Key(const std::string& text) {
  std::string key;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80)
      key += ch;
    else if (std::isalnum(c))
      key += static_cast<char>(std::tolower(c));
  }
  return key;
}

// The title without a section number before it ("2.3.1 ", "A.2 ", "4 ").
std::string WithoutNumber(const std::string& text) {
  size_t end = 0;
  while (end < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '.'))
    ++end;
  const std::string token = text.substr(0, end);
  const bool number =
      end > 0 && end <= 12 && end < text.size() && (text[end] == ' ' || text[end] == '\t') &&
      std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
  return number ? text.substr(end + 1) : text;
}

// The entry's title: its text before the tab that reaches the page number.
std::string EntryTitle(const Paragraph& p) {
  std::string text = p.Text();
  const size_t tab = text.rfind('\t');
  return tab == std::string::npos ? text : text.substr(0, tab);
}

}  // namespace

bool IsContentsEntry(const Paragraph& p) {
  return !p.tabs.empty() && p.tabs.back().align == TabAlign::Right;
}

void LinkEntries(std::vector<Block>& blocks, const std::vector<Model::Link>& links) {
  if (links.empty()) return;
  for (Block& b : blocks) {
    Paragraph& p = b.paragraph;
    if (b.kind != BlockKind::Paragraph || !IsContentsEntry(p)) continue;
    float best = 0;
    for (const Model::Link& l : links) {
      const float w = std::min(l.box.x1, p.box.x1) - std::max(l.box.x0, p.box.x0);
      const float h = std::min(l.box.y1, p.box.y1) - std::max(l.box.y0, p.box.y0);
      // Most of a line's height under the link; the widest such link wins.
      if (w <= best || h < 0.5f * std::min(p.box.Height(), l.box.Height())) continue;
      best = w;
      p.linkPage = l.targetPage;
      p.linkY = l.targetY;
    }
  }
}

OutlineLinks::OutlineLinks(const std::vector<Model::OutlineEntry>& outline) {
  targets_.reserve(outline.size());
  for (const Model::OutlineEntry& e : outline)
    targets_.push_back({Key(e.title), Key(WithoutNumber(e.title)), e.page, e.top});
}

void OutlineLinks::Link(std::vector<Block>& blocks) {
  if (targets_.empty()) return;
  for (Block& b : blocks) {
    Paragraph& p = b.paragraph;
    if (b.kind != BlockKind::Paragraph || !IsContentsEntry(p) || p.linkPage > 0) continue;
    const std::string title = EntryTitle(p);
    const std::string key = Key(title), bare = Key(WithoutNumber(title));
    if (bare.empty()) continue;
    auto matches = [&](const Target& t) { return t.key == key || t.bare == bare; };
    // From the last match on, then from the start.
    auto it = std::find_if(targets_.begin() + static_cast<std::ptrdiff_t>(next_), targets_.end(),
                           matches);
    if (it == targets_.end()) it = std::find_if(targets_.begin(), targets_.end(), matches);
    if (it == targets_.end()) continue;
    p.linkPage = it->page;
    p.linkY = it->top;
    next_ = static_cast<size_t>(it - targets_.begin()) + 1;
  }
}

}  // namespace PdfSdk::Layout
