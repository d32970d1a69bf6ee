#pragma once
// The logical structure of a document as a tagged PDF keeps it: a Document
// element holding headings, paragraphs, lists, tables (rows, heading and
// data cells) and figures in reading order, built from the page layouts.
// Leaves know where their content stands, so the content tagger can tie
// what a page draws to them.
#include <string>
#include <vector>

#include "Context.h"
#include "layout/Layout.h"
#include "tagged/ContentTagger.h"

namespace PdfSdk::Tagged {

struct Element {
  std::string type;  // standard structure type: "Document", "H1", "P", "Table", "TD" ...
  int parent = -1;
  std::vector<int> kids;  // elements, in reading order
  int page = -1;          // 0-based page of a leaf's content
  std::vector<int> mcids;
  std::string alt;  // alternate text of figures
  int rowSpan = 1, colSpan = 1;
  std::vector<fz_rect> areas;  // where a leaf's content stands, page model coordinates
};

class StructureTree {
 public:
  StructureTree();

  // Adds the elements of a page (its body; running headers and footers are
  // artifacts).
  void AddPage(int pageIndex, const Layout::PageLayout& layout);

  // The leaf of pageIndex that content at `at` belongs to; none (-1) for an
  // artifact.
  Target Find(int pageIndex, const Placement& at) const;

  // Records the marked content of a page: mcids[i] is the element of MCID i.
  void SetMarks(int pageIndex, const std::vector<int>& mcids);

  const std::vector<Element>& Elements() const { return elements_; }

 private:
  int Add(const std::string& type, int parent);
  int AddLeaf(const std::string& type, int parent, int pageIndex, std::vector<fz_rect> areas);
  void AddTable(int pageIndex, const Layout::Table& table);

  std::vector<Element> elements_;
  std::vector<std::vector<int>> leavesOfPage_;
  int list_ = -1;  // the list element consecutive list paragraphs go into
};

// Writes tree into doc: the structure tree root with its parent tree, each
// page's StructParents and tab order, the catalog's MarkInfo and Lang.
// Elements that got no content are left out (table cells stay). Any
// structure the document had is replaced. pages[i] is the page object of
// page index i. MuPDF errors pass through.
void WriteStructureTree(fz_context* ctx, pdf_document* doc, const StructureTree& tree,
                        const std::vector<pdf_obj*>& pages, const std::string& language);

}  // namespace PdfSdk::Tagged
