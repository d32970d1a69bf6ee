#pragma once
// What the DOCX, RTF and HTML writers share: page margins from the layout,
// list numbering across paragraphs, running headers and footers.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "layout/Layout.h"

namespace PdfSdk::Word {

struct Margins {
  float left = 72, right = 72, top = 72, bottom = 72;
  float header = 36, footer = 36;  // distance of header and footer from the edge
  // Whether a page's header or footer gave those distances: a page without
  // one has no say in where its section places them.
  bool hasHeader = false, hasFooter = false;
};

// exact: the running header and footer are written in lines of exact height
// (FrameLineHeight), so their distances from the edges put their baselines
// where the source's are.
Margins MarginsOf(const Layout::PageLayout& layout, bool exact = false);
// The page's text area inside margins m: where header and footer tab stops
// are measured from.
Layout::Rect TextArea(const Layout::PageLayout& layout, const Margins& m);
// A section keeps its first page's left and right margins (its pages place
// their text against them, see PageShift) and otherwise the smallest margins
// of its pages, so no page's content has to move to a page of its own. Its
// header and footer stand where its pages that have them set them.
void Widen(Margins& section, const Margins& page);
// The margins of a section that follows one of the same page size: its left
// and right margins run on, so a page's shift does not depend on where the
// section breaks.
Margins NextSection(const Margins& previous, const Margins& page);

// How far a page's text block stands in from its section's margins. A book
// sets its text at other left edges on odd and even pages while a section has
// one set of margins; the page's paragraphs move by this much (negative: into
// the margin) so its text stays where the source has it.
struct PageShift {
  float left = 0, right = 0;
  bool Near(const PageShift& o) const;  // within a point or two: the same place
};
PageShift ShiftOf(const Margins& section, const Margins& page);

struct ListLevel {
  bool set = false;
  Layout::ListKind kind = Layout::ListKind::Bullet;
  std::string numFormat;  // "bullet" for bullets
  std::string text;       // level text with %N for the number: "%1.", "(%2)", "•"
  int start = 1;
};

struct ListInstance {
  std::array<ListLevel, 9> levels;
};

// Decides which list a list paragraph belongs to: a numbered item continues
// a list only when its number is the next one, so the numbers a word
// processor shows are the numbers of the source.
class ListTracker {
 public:
  // Index of the list instance (0-based) for this paragraph.
  int Place(const Layout::ListInfo& info);
  const std::vector<ListInstance>& Instances() const { return instances_; }

 private:
  std::vector<ListInstance> instances_;
  int current_ = -1;
  std::array<int, 9> last_{};  // last number shown per level, 0 = none yet
};

// Heading levels from the whole document: the sizes (and weights) headings
// have are ranked once every page is known, so a chapter heading met late is
// still above the section headings met early. The largest, used once on the
// first page, is the title.
class HeadingRanks {
 public:
  // The class of a heading; its level is known after Resolve.
  int Register(float size, bool bold, int page);
  // Level per class: 0 for the title, else 1..6.
  std::vector<int> Resolve() const;

 private:
  struct Class {
    float size;
    bool bold;
    int count;
    int firstPage;
  };
  std::vector<Class> classes_;
  int firstPage_ = -1;
};

// Replaces every "<open>N<close>" in text by what name(N) gives.
void ReplaceMarkers(std::string& text, const std::string& open, const std::string& close,
                    const std::function<std::string(int)>& name);

// Scales w x h down, keeping its proportions, to fit maxW x maxH: an image
// in the flow of text must fit the page's text area.
void FitInto(float& w, float& h, float maxW, float maxH);

// Pictures that stand beside text in flowing mode, as an icon beside a
// note: per block, the index of the paragraph block a picture floats in (the
// first of the text beside it), or -1 when it stays in the flow. A picture
// floats only where the text beside it is already set clear of it and reaches
// below it, so it takes no room of its own and covers nothing.
std::vector<int> FloatsBeside(const Layout::PageLayout& layout);

// How far down from the top of p a picture floating beside it starts.
// Readers measure from the paragraph's top: above its space before and its
// top border.
float FloatTop(const Layout::Paragraph& p, const Layout::Rect& picture);

// A list marker any font shows: bullets that symbol fonts draw from their
// private code points ("\xEF\x82\xB7") become the characters they look like.
std::string PortableMarker(const Layout::ListInfo& info);

// Page numbering of a section: the number of its first page (-1: it runs on
// from the section before), its style, and the source pages it holds so far.
struct PageNumbering {
  int start = -1;
  Layout::NumberStyle style = Layout::NumberStyle::Arabic;
  int pages = 0;
  // Whether the number the page shows follows on; a section without numbers
  // yet takes it up, counting its earlier pages.
  bool Follows(const Layout::PageLayout& layout);
};

// What identifies a running header or footer across pages: its text with
// numbers folded and fields standing for themselves, so "Page 3" and "Page 4"
// are the same footer.
std::string RunningKey(const std::vector<Layout::Paragraph>& paragraphs);

// A font name from the PDF reduced to letters, digits, blanks, '-', '_' and
// '.': it goes into style sheets and font tables, where quotes or ';' would
// end it early and let the rest be read as markup.
std::string FontFamilyName(const std::string& family);

// The borders a writer draws for p: its rules and the edges of the box it
// stands in, plus, where the box is filled but not stroked, lines in the
// fill's colour that carry the fill out to the box's edges. frame: the place
// of a paragraph written in a frame (exact mode), which shows only the edges
// of the box its frame reaches.
Layout::ParagraphBorders DrawnBorders(const Layout::Paragraph& p, const Layout::Rect* frame);

// Readers set a line of exact height with its baseline this far down it.
constexpr float kExactAscent = 0.8f;

// The exact height of each line of p in a frame: the source's baseline step,
// or for a single line a little more than its largest text.
float FrameLineHeight(const Layout::Paragraph& p);

// Where the frame of p goes down the page: its first line's top, placed so
// the baseline stands where the source's does; with a border drawn over it,
// the block's top, or for shaded text (whose frame has no border spaces) its
// text's top less the border.
float FrameTop(const Layout::Paragraph& p, const Layout::Rect& frame,
               const Layout::ParagraphBorders& drawn);

// A frame that several paragraphs go on in, one after another (the parts of
// a shaded box, see EvenStretches): readers keep them in one frame when they
// share its place and borders, and join their borders into one box.
struct SharedFrame {
  float top = 0;
  Layout::ParagraphBorders drawn;
};
SharedFrame SharedFrameOf(const Layout::Paragraph& p, const Layout::Rect& frame);

// The first line's indent as written: a frame places a paragraph of one
// line by its left indent alone (its first-line shift only keeps it in place
// against a wider region), except for a hanging line (a list marker's).
float FirstLineIndent(const Layout::Paragraph& p, bool framed);

// Left and right indents of a paragraph written in a frame: the text stays
// where it stood when the frame is wider than the text (a rule or a box
// around it), less the borders' spaces.
std::pair<float, float> FrameIndents(const Layout::Paragraph& p, const Layout::Rect& frame,
                                     const Layout::ParagraphBorders& drawn);

// Text of a run fit for XML: control characters other than tab and line
// feed (the line ends of a listing) dropped.
std::string CleanText(const std::string& text);

}  // namespace PdfSdk::Word
