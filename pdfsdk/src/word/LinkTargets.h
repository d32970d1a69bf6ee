#pragma once
// Where contents entries lead in a written document. A target (page, top) is
// named when an entry links to it; its bookmark goes, once every page is
// written, into the first paragraph of the target page that reaches below the
// top: the heading the entry names. The writers keep their body as text, so
// bookmarks and unwrapped links are edits to that text.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace PdfSdk::Word {

class LinkTargets {
 public:
  // The bookmark name of the place (page 1-based, top in that page's space).
  const std::string& Name(int page, float top);
  // A paragraph of page `page`, reaching down to `bottom`, starts at `offset`
  // of the body. Pages come in order.
  void Paragraph(size_t offset, int page, float bottom);
  bool Empty() const { return targets_.empty(); }

  struct Placed {
    std::string name;
    size_t offset;  // of the paragraph that holds it; npos when its page was not written
  };
  std::vector<Placed> Resolve() const;

 private:
  std::map<std::pair<int, int>, std::string> targets_;
  struct Place {
    size_t offset;
    int page;
    float bottom;
  };
  std::vector<Place> places_;
};

// A change to a text: `erase` bytes at `at` replaced by `insert`.
struct TextEdit {
  size_t at;
  size_t erase;
  std::string insert;
};

// Applies edits that do not overlap, in one pass.
void ApplyEdits(std::string& text, std::vector<TextEdit> edits);

// Edits that take away each link that leads to one of `names` from `from` on
// (an element starting `open` + name + '"', up to its '>') and the `close`
// after it, keeping what is between: a link that leads nowhere becomes text.
void Unwrap(const std::string& text, size_t from, const std::string& open, const std::string& close,
            const std::set<std::string>& names, std::vector<TextEdit>& edits);

}  // namespace PdfSdk::Word
