#pragma once
// Page ranges. Syntax: 1-based page numbers and ranges separated by commas,
// for example "1-3,5,8-10". Blanks around numbers, dashes and commas are
// allowed. An empty text, an empty part, a zero page, a reversed range ("5-3")
// or anything that is not a number gives no range.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PdfSdk {

class PageRange {
 public:
  static std::optional<PageRange> Parse(const std::string& text);

  // The highest page named.
  int Last() const;
  // The inclusive spans as written, in order.
  const std::vector<std::pair<int, int>>& Spans() const { return spans_; }
  // The 1-based pages of a document of pageCount pages, in order of the text,
  // each once; pages beyond pageCount are left out.
  std::vector<int> Pages(int pageCount) const;

 private:
  std::vector<std::pair<int, int>> spans_;
};

}  // namespace PdfSdk
