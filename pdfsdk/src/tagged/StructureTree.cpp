/*
 * Builds the structure tree of a tagged PDF from page layouts and writes it into the document.
 * Element 0 is the Document root. AddPage hangs paragraphs, lists, headings, captions, tables and
 * figures under it, recording for each leaf its page and the areas it covers. Find maps drawn
 * content to the leaf with the smallest area around it, and SetMarks records which element owns
 * each MCID of a page. WriteStructureTree then turns the kept elements into StructElem
 * dictionaries, a parent tree keyed by page, and catalog entries. A page must be added before Find
 * or SetMarks is used for it.
 */
#include "tagged/StructureTree.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace PdfSdk::Tagged {
namespace {

fz_rect ToFz(const Model::Rect& r) { return fz_make_rect(r.x0, r.y0, r.x1, r.y1); }

// "Figure 3: ...", "Fig. 2", "图 1" ...: a line that names a figure.
bool IsCaption(const std::string& text) {
  // Only the first 16 bytes, lowercased, are examined. A Latin word matches when the text is
  // exactly the word, the word ends in '.' or ' ', or the character after it is a space, colon,
  // dot or digit: "Figure 3:" and "fig.2" match, "Figures" and "Chartered" do not.
  std::string lower;
  for (char c : text.substr(0, 16))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word :
       {"figure", "fig.", "fig ", "chart", "abbildung", "abb.", "illustration"}) {
    const std::string w = word;
    if (lower.rfind(w, 0) != 0) continue;
    if (lower.size() == w.size() || w.back() == '.' || w.back() == ' ') return true;
    const char next = lower[w.size()];
    if (next == ' ' || next == ':' || next == '.' || std::isdigit(static_cast<unsigned char>(next)))
      return true;
  }
  // These are matched on the text as given, not lowercased.
  for (const char* word : {"图", "圖", "図"})
    if (text.rfind(word, 0) == 0) return true;
  return false;
}

const Layout::Paragraph* ParagraphAt(const Layout::PageLayout& layout, std::size_t i) {
  // An index out of range, including one that wrapped below 0, gives nullptr, as a non-paragraph
  // block does.
  if (i >= layout.blocks.size() || layout.blocks[i].kind != Layout::BlockKind::Paragraph)
    return nullptr;
  return &layout.blocks[i].paragraph;
}

std::vector<fz_rect> ParagraphAreas(const Layout::Paragraph& p, const Model::Rect& block) {
  std::vector<fz_rect> areas;
  // The line boxes let text match this paragraph tightly even where a larger neighbour's box
  // overlaps it; a paragraph box of no width gives way to the block's box.
  for (const Layout::SourceLine& line : p.lines) areas.push_back(ToFz(line.box));
  areas.push_back(ToFz(p.box.Width() > 0 ? p.box : block));
  return areas;
}

}  // namespace

// Element 0 is the Document root, the parent given for every top-level element.
StructureTree::StructureTree() {
  Element document;
  document.type = "Document";
  elements_.push_back(std::move(document));
}

// parent must already exist; the new index is the element's position in elements_, so every kid
// comes after its parent.
int StructureTree::Add(const std::string& type, int parent) {
  const int index = static_cast<int>(elements_.size());
  Element e;
  e.type = type;
  e.parent = parent;
  elements_.push_back(std::move(e));
  elements_[static_cast<std::size_t>(parent)].kids.push_back(index);
  return index;
}

// leavesOfPage_ must already reach pageIndex, which AddPage ensures before adding anything.
int StructureTree::AddLeaf(const std::string& type, int parent, int pageIndex,
                           std::vector<fz_rect> areas) {
  const int index = Add(type, parent);
  elements_.back().page = pageIndex;
  elements_.back().areas = std::move(areas);
  leavesOfPage_[static_cast<std::size_t>(pageIndex)].push_back(index);
  return index;
}

void StructureTree::AddTable(int pageIndex, const Layout::Table& table) {
  const int element = Add("Table", 0);
  // Rows are walked 0 to Rows()-1 and every cell is scanned for each, so a cell appears once, in
  // the row it starts in; a cell whose row lies outside that range is left out.
  for (int r = 0; r < table.Rows(); ++r) {
    const int row = Add("TR", element);
    for (const Layout::Cell& cell : table.cells) {
      if (cell.row != r) continue;
      const int leaf =
          AddLeaf(r < table.headingRows ? "TH" : "TD", row, pageIndex, {ToFz(cell.box)});
      // The spans go to the cell just added, which is the last element.
      elements_.back().rowSpan = cell.rowSpan;
      elements_.back().colSpan = cell.colSpan;
      (void)leaf;
    }
  }
}

void StructureTree::AddPage(int pageIndex, const Layout::PageLayout& layout) {
  // Grown but never shrunk, so pages can be added in any order.
  if (leavesOfPage_.size() <= static_cast<std::size_t>(pageIndex))
    leavesOfPage_.resize(static_cast<std::size_t>(pageIndex) + 1);
  // Captions beside figures: their text is the figure's alternate text.
  std::vector<std::string> alts(layout.blocks.size());
  std::vector<bool> caption(layout.blocks.size(), false);
  for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
    if (layout.blocks[i].kind != Layout::BlockKind::Figure || layout.blocks[i].figure.background)
      continue;
    // The block after the figure is tried before the one before it, and a paragraph already taken
    // as a caption is not used twice. For i of 0, i - 1 wraps and ParagraphAt returns nullptr.
    for (const std::size_t j : {i + 1, i - 1}) {
      const Layout::Paragraph* p = ParagraphAt(layout, j);
      if (p == nullptr || caption[j] || !IsCaption(p->Text())) continue;
      alts[i] = p->Text();
      caption[j] = true;
      break;
    }
  }
  for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
    const Layout::Block& block = layout.blocks[i];
    const bool listItem = block.kind == Layout::BlockKind::Paragraph &&
                          block.paragraph.list.kind != Layout::ListKind::None;
    // list_ is the open L element. Any block that is not a list item ends it; a list item
    // continues it, even across AddPage calls, since list_ is kept between them.
    if (!listItem) list_ = -1;
    switch (block.kind) {
      case Layout::BlockKind::Paragraph: {
        const Layout::Paragraph& p = block.paragraph;
        std::vector<fz_rect> areas = ParagraphAreas(p, block.box);
        if (listItem) {
          if (list_ < 0) list_ = Add("L", 0);
          // Each item becomes an LI under the list, with an LBody leaf holding the areas.
          AddLeaf("LBody", Add("LI", list_), pageIndex, std::move(areas));
        } else if (caption[i]) {
          // Captions sit beside their figure under the Document, not inside it.
          AddLeaf("Caption", 0, pageIndex, std::move(areas));
        } else if (p.headingLevel > 0) {
          // Levels beyond 6 become H6: level 8 gives "H6".
          AddLeaf("H" + std::to_string(std::min(p.headingLevel, 6)), 0, pageIndex,
                  std::move(areas));
        } else {
          AddLeaf("P", 0, pageIndex, std::move(areas));
        }
        break;
      }
      case Layout::BlockKind::Table:
        AddTable(pageIndex, block.table);
        break;
      case Layout::BlockKind::Figure:
        // A picture the text stands on is page furniture.
        if (!block.figure.background) {
          // The alternate text is the caption chosen above, empty when there was none.
          AddLeaf("Figure", 0, pageIndex, {ToFz(block.box)});
          elements_.back().alt = alts[i];
        }
        break;
    }
  }
}

Target StructureTree::Find(int pageIndex, const Placement& at) const {
  // An unknown page yields the default Target, element -1: an artifact.
  if (pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= leavesOfPage_.size()) return {};
  int best = -1;
  float bestArea = std::numeric_limits<float>::max();
  for (const int leaf : leavesOfPage_[static_cast<std::size_t>(pageIndex)]) {
    const Element& e = elements_[static_cast<std::size_t>(leaf)];
    // Pictures belong to figures; text to whatever it stands in, a figure's
    // labels included.
    if (at.image && e.type != "Figure") continue;
    for (const fz_rect& area : e.areas) {
      // A margin of 1.5 around each area lets a centre on its edge count. Among all areas holding
      // the centre the smallest wins, and ties keep the first found: an 80 by 20 table cell (1600)
      // beats a 400 by 300 figure (120000) around it.
      if (!fz_is_point_inside_rect(at.centre, fz_expand_rect(area, 1.5f))) continue;
      const float size = (area.x1 - area.x0) * (area.y1 - area.y0);
      if (size < bestArea) {
        bestArea = size;
        best = leaf;
      }
    }
  }
  if (best < 0) return {};
  return {best, elements_[static_cast<std::size_t>(best)].type};
}

void StructureTree::SetMarks(int pageIndex, const std::vector<int>& mcids) {
  // mcids[m] is the element MCID m was opened for; that element gets m and the page. Every entry
  // must be a valid element index.
  for (std::size_t mcid = 0; mcid < mcids.size(); ++mcid) {
    Element& e = elements_[static_cast<std::size_t>(mcids[mcid])];
    e.mcids.push_back(static_cast<int>(mcid));
    e.page = pageIndex;
  }
}

namespace {

void PutName(fz_context* ctx, pdf_obj* dict, const char* key, const char* value) {
  // pdf_dict_puts_drop takes over the new name, so nothing is left to drop.
  pdf_dict_puts_drop(ctx, dict, key, pdf_new_name(ctx, value));
}

pdf_obj* PutDict(fz_context* ctx, pdf_document* doc, pdf_obj* dict, const char* key) {
  // The returned dictionary is owned by the outer one; the caller holds no reference of its own.
  pdf_obj* inner = pdf_new_dict(ctx, doc, 4);
  pdf_dict_puts_drop(ctx, dict, key, inner);
  return inner;
}

// Structure left by an earlier tool: its parent tree keys would point into
// ours.
void RemoveOldStructure(fz_context* ctx, pdf_document* doc, pdf_obj* catalog) {
  // Every object from number 1 on is loaded and stripped of StructParents and StructParent, so no
  // object keeps a key into a parent tree being replaced.
  pdf_dict_dels(ctx, catalog, "StructTreeRoot");
  const int count = pdf_xref_len(ctx, doc);
  for (int num = 1; num < count; ++num) {
    pdf_obj* obj = pdf_load_object(ctx, doc, num);
    if (pdf_is_dict(ctx, obj)) {
      pdf_dict_del(ctx, obj, PDF_NAME(StructParents));
      pdf_dict_del(ctx, obj, PDF_NAME(StructParent));
    }
    pdf_drop_obj(ctx, obj);
  }
}

void PutAttributes(fz_context* ctx, pdf_document* doc, pdf_obj* dict, const Element& e) {
  // Only header cells and spanning cells get an A dictionary: a TD with rowSpan 2 gets /O /Table
  // /RowSpan 2, and a plain TH gets /O /Table /Scope /Column.
  const bool heading = e.type == "TH";
  if (!heading && e.rowSpan == 1 && e.colSpan == 1) return;
  pdf_obj* a = PutDict(ctx, doc, dict, "A");
  PutName(ctx, a, "O", "Table");
  if (heading) PutName(ctx, a, "Scope", "Column");
  if (e.rowSpan > 1) pdf_dict_puts_drop(ctx, a, "RowSpan", pdf_new_int(ctx, e.rowSpan));
  if (e.colSpan > 1) pdf_dict_puts_drop(ctx, a, "ColSpan", pdf_new_int(ctx, e.colSpan));
}

// Elements worth writing: those with content of their own or in a kept
// element below them. Table cells stay even when empty, so rows keep their
// columns. Kids always come after their parent.
std::vector<bool> KeptElements(const std::vector<Element>& elements) {
  // Walked from the end: a kid always comes after its parent, so a kept kid marks its parent
  // before the parent is reached. Element 0 is always kept. A P whose text was never matched has
  // no MCIDs and is dropped, and so is an L whose items all were.
  std::vector<bool> kept(elements.size(), false);
  for (std::size_t i = elements.size(); i-- > 0;) {
    const Element& e = elements[i];
    kept[i] = kept[i] || i == 0 || !e.mcids.empty() || e.type == "TD" || e.type == "TH";
    if (kept[i] && e.parent >= 0) kept[static_cast<std::size_t>(e.parent)] = true;
  }
  return kept;
}

}  // namespace

void WriteStructureTree(fz_context* ctx, pdf_document* doc, const StructureTree& tree,
                        const std::vector<pdf_obj*>& pages, const std::string& language) {
  pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
  RemoveOldStructure(ctx, doc, catalog);
  const std::vector<Element>& elements = tree.Elements();
  std::vector<pdf_obj*> refs;
  pdf_obj* root = nullptr;
  fz_var(root);
  fz_try(ctx) {
    root = pdf_add_new_dict(ctx, doc, 4);
    PutName(ctx, root, "Type", "StructTreeRoot");
    const std::vector<bool> kept = KeptElements(elements);
    // Each kept element gets its object first, so P and K below can point at any element in any
    // order; refs holds nullptr for the rest.
    for (std::size_t i = 0; i < elements.size(); ++i)
      refs.push_back(kept[i] ? pdf_add_new_dict(ctx, doc, 6) : nullptr);
    std::vector<std::vector<pdf_obj*>> marks(pages.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!kept[i]) continue;
      const Element& e = elements[i];
      pdf_obj* dict = refs[i];
      PutName(ctx, dict, "Type", "StructElem");
      pdf_dict_put_name(ctx, dict, PDF_NAME(S), e.type.c_str());
      pdf_dict_put(ctx, dict, PDF_NAME(P),
                   e.parent < 0 ? root : refs[static_cast<std::size_t>(e.parent)]);
      pdf_obj* kids = pdf_dict_put_array(ctx, dict, PDF_NAME(K), 4);
      // Kept kids are listed first, then the element's own MCIDs as integers.
      for (const int k : e.kids)
        if (kept[static_cast<std::size_t>(k)])
          pdf_array_push(ctx, kids, refs[static_cast<std::size_t>(k)]);
      // An element with no page, or a page beyond those given, gets no Pg, and its MCIDs go into
      // no parent tree entry.
      if (e.page >= 0 && static_cast<std::size_t>(e.page) < pages.size()) {
        pdf_dict_puts(ctx, dict, "Pg", pages[static_cast<std::size_t>(e.page)]);
        auto& pageMarks = marks[static_cast<std::size_t>(e.page)];
        for (const int mcid : e.mcids) {
          pdf_array_push_int(ctx, kids, mcid);
          // marks[page][mcid] is the element owning that MCID; gaps left by MCIDs that no kept
          // element claims are written as null.
          if (pageMarks.size() <= static_cast<std::size_t>(mcid))
            pageMarks.resize(static_cast<std::size_t>(mcid) + 1, nullptr);
          pageMarks[static_cast<std::size_t>(mcid)] = dict;
        }
      }
      if (!e.alt.empty()) pdf_dict_put_text_string(ctx, dict, PDF_NAME(Alt), e.alt.c_str());
      PutAttributes(ctx, doc, dict, e);
    }
    pdf_dict_put_array(ctx, root, PDF_NAME(K), 1);
    // The root's only kid is the Document element.
    pdf_array_push(ctx, pdf_dict_get(ctx, root, PDF_NAME(K)), refs.front());
    pdf_obj* parentTree = PutDict(ctx, doc, root, "ParentTree");
    pdf_obj* nums = pdf_dict_put_array(ctx, parentTree, PDF_NAME(Nums), 2 * pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
      // A page's parent tree key is its index in pages, and its StructParents is set to the same
      // number.
      pdf_array_push_int(ctx, nums, static_cast<int64_t>(p));
      pdf_obj* list = pdf_array_push_array(ctx, nums, marks[p].size());
      for (pdf_obj* owner : marks[p]) {
        if (owner != nullptr)
          pdf_array_push(ctx, list, owner);
        else
          pdf_array_push(ctx, list, PDF_NULL);
      }
      pdf_dict_put_int(ctx, pages[p], PDF_NAME(StructParents), static_cast<int64_t>(p));
      PutName(ctx, pages[p], "Tabs", "S");
    }
    // Keys run from 0 to pages.size()-1, so the next free key is pages.size().
    pdf_dict_puts_drop(ctx, root, "ParentTreeNextKey",
                       pdf_new_int(ctx, static_cast<int64_t>(pages.size())));
    pdf_dict_puts(ctx, catalog, "StructTreeRoot", root);
    pdf_obj* markInfo = PutDict(ctx, doc, catalog, "MarkInfo");
    pdf_dict_puts(ctx, markInfo, "Marked", PDF_TRUE);
    if (!language.empty()) pdf_dict_put_text_string(ctx, catalog, PDF_NAME(Lang), language.c_str());
  }
  fz_always(ctx) {
    // The references pdf_add_new_dict returned are released whether or not writing threw.
    for (pdf_obj* ref : refs) pdf_drop_obj(ctx, ref);
    pdf_drop_obj(ctx, root);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

}  // namespace PdfSdk::Tagged
