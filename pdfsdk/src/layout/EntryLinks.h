#pragma once
// Where the entries of a contents page lead: the heading each names, so the
// written document's contents page works as the source's does.
#include <string>
#include <vector>

#include "layout/Layout.h"
#include "model/Outline.h"

namespace PdfSdk::Layout {

// True for a paragraph that ends in a page number at a right tab stop.
bool IsContentsEntry(const Paragraph& p);

// Gives each contents entry the target of the link annotation over it.
void LinkEntries(std::vector<Block>& blocks, const std::vector<Model::Link>& links);

// For pages without link annotations: entries matched by their title to the
// document's outline. Contents list headings in the outline's order, so the
// search goes on from the last match and a title used twice ("Introduction")
// finds the right one.
class OutlineLinks {
 public:
  explicit OutlineLinks(const std::vector<Model::OutlineEntry>& outline);
  void Link(std::vector<Block>& blocks);

 private:
  struct Target {
    std::string key, bare;  // the title as compared, and without its number
    int page;
    float top;
  };
  std::vector<Target> targets_;
  size_t next_ = 0;
};

}  // namespace PdfSdk::Layout
