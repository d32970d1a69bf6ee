#pragma once
// The logical structure found on a page: paragraphs with their runs, lists,
// headings, tables and figures in reading order, plus the page's running
// header and footer. Writers (DOCX, RTF, HTML) turn this into their format.
#include <cstdint>
#include <string>
#include <vector>

#include "pdfsdk/PageModel.h"

namespace PdfSdk::Layout {

using Model::Rect;

enum class VerticalAlign : std::uint8_t { Baseline, Super, Sub };

struct TextStyle {
  std::string family;
  float size = 10;  // points, rounded to halves
  bool bold = false;
  bool italic = false;
  bool monospace = false;
  bool underline = false;
  bool strike = false;
  std::uint32_t color = 0;
  VerticalAlign valign = VerticalAlign::Baseline;
  bool operator==(const TextStyle&) const = default;
};

// A run whose text a word processor computes: the page number, the number
// of pages. Its text is the value the source shows.
enum class RunField : std::uint8_t { None, Page, NumPages };

struct Run {
  TextStyle style;
  std::string text;  // UTF-8
  RunField field = RunField::None;
  // The advance widths of the source's visible characters of the run added
  // up (points) and how many they were; 0 for text the layout made. Their
  // mean tells how wide the source's face sets this text.
  float sourceAdvance = 0;
  int sourceChars = 0;

  void CountSource(char32_t code, float advance);
};

enum class TabAlign : std::uint8_t { Left, Center, Right };
enum class TabLeader : std::uint8_t { None, Dot, Hyphen, Underscore, MiddleDot };

// A tab character ('\t') in a run moves to the next stop.
struct TabStop {
  float position = 0;  // from the region's left edge, points
  TabAlign align = TabAlign::Left;
  TabLeader leader = TabLeader::None;
};

// How page numbers are written.
enum class NumberStyle : std::uint8_t { Arabic, LowerRoman, UpperRoman };

enum class Align : std::uint8_t { Left, Center, Right, Justify };

// No fill: the background shows.
constexpr std::uint32_t kNoFill = 0xFFFFFFFF;

// A line drawn along one edge of a paragraph: a rule above or below it, or
// an edge of the box it stands in.
struct BorderLine {
  float width = 0;  // points; 0 when there is none
  std::uint32_t color = 0;
  float space = 0;  // between the text and the line, points
  bool Present() const { return width > 0; }
};

struct ParagraphBorders {
  BorderLine top, bottom, left, right;
  bool Any() const {
    return top.Present() || bottom.Present() || left.Present() || right.Present();
  }
};
enum class ListKind : std::uint8_t { None, Bullet, Number };

struct ListInfo {
  ListKind kind = ListKind::None;
  std::string marker;     // as printed: "•", "3.", "(b)"
  std::string numFormat;  // decimal, lowerLetter, upperLetter, lowerRoman, upperRoman
  std::string prefix;     // text before the number: "("
  std::string suffix;     // text after the number: ".", ")"
  int value = 1;          // the number the marker shows
  int level = 0;          // nesting, 0 outermost
  float markerX = 0;      // where the marker stands, relative to the region
};

// Text of a line that stood far to the right of what came before it (a
// number set apart from its heading), from (run, offset) on, at page x.
struct LineGap {
  size_t run = 0;
  size_t offset = 0;
  float x = 0;
};

// One line of the source within a paragraph: where its text begins in the
// runs and where it stood, so a writer can keep the page's line breaks.
struct SourceLine {
  size_t run = 0;      // index into Paragraph::runs
  size_t offset = 0;   // byte offset into that run's text (may equal its size)
  std::string ending;  // what joining took off the line before: a split word's hyphen
  Rect box;
  float baseline = 0;
  std::vector<LineGap> gaps;  // left to right; the blanks before each are still in the runs

  // For runs inserted before the paragraph's runs: `by` more.
  void ShiftRuns(size_t by);
};

struct Paragraph {
  std::vector<Run> runs;
  std::vector<SourceLine> lines;  // in order, the first line included
  Rect box;
  Align align = Align::Left;
  // Relative to the region (column, cell) the paragraph stands in, points.
  float indentLeft = 0;
  float indentRight = 0;
  float firstLine = 0;    // first line's offset from indentLeft (negative: hanging)
  float spaceBefore = 0;  // extra space above, points
  float lineStep = 0;     // baseline to baseline, points; 0 when unknown
  int headingLevel = 0;   // 1.. for headings, from the size alone
  float headingSize = 0;  // for headings: their size, to rank them across the document
  bool headingBold = false;
  ListInfo list;
  bool openEnd = false;       // the last line runs to the edge without ending a sentence
  bool continuation = false;  // starts like the rest of a sentence (lower case, no indent)
  // A code listing: the runs hold its lines as they stand, leading blanks
  // included, separated by '\n'; writers keep every line break.
  bool preformatted = false;
  std::vector<TabStop> tabs;  // in order of position
  // Where a contents entry leads: page (1-based, 0 for nowhere) and the top
  // of the view there, in that page's space.
  int linkPage = 0;
  float linkY = 0;
  // Rules drawn above or below it and the box it stands in. Consecutive
  // paragraphs with the same borders share one box, as word processors draw
  // them.
  ParagraphBorders borders;
  std::uint32_t shading = kNoFill;  // the box's fill

  std::string Text() const;
  float MainSize() const;  // the size most of the text has
};

struct Cell {
  int row = 0, col = 0, rowSpan = 1, colSpan = 1;
  Rect box;
  std::vector<Paragraph> paragraphs;
  std::uint32_t fill = 0xFFFFFFFF;  // background, 0xFFFFFFFF for none
  std::uint8_t borders = 0;         // edges drawn as rules: 1 top, 2 bottom, 4 left, 8 right
};

struct Table {
  std::vector<float> xs;        // column boundaries, columns + 1
  std::vector<float> ys;        // row boundaries, rows + 1
  std::vector<Cell> cells;      // one per merged area, in row-major order of anchors
  bool ruled = false;           // drawn with lines: the writers draw borders
  bool repeatsHeading = false;  // the first row came again on the next page
  int headingRows = 0;          // rows of column headings at the top
  int Rows() const { return static_cast<int>(ys.size()) - 1; }
  int Columns() const { return static_cast<int>(xs.size()) - 1; }
};

struct Figure {
  int image = -1;           // index into Model::Page::images
  bool background = false;  // text stands on it
  // Drawn with vector paths: the picture of the block's area (labels
  // included), rendered into Model::Page::images when the page is read.
  bool drawn = false;
};

enum class BlockKind : std::uint8_t { Paragraph, Table, Figure };

struct Block {
  BlockKind kind = BlockKind::Paragraph;
  Rect box;
  Paragraph paragraph;
  Table table;
  Figure figure;
};

struct PageLayout {
  int number = 0;
  // The page's first paragraph went into the last one of the page before:
  // the text flows on without a break.
  bool continuesPrevious = false;
  float width = 0, height = 0;
  Rect content;               // where the body stands (without header and footer)
  std::vector<Block> blocks;  // in reading order
  std::vector<Paragraph> header;
  std::vector<Paragraph> footer;
  // The page number the header or footer shows (0 when none) and its style.
  int printedNumber = 0;
  NumberStyle numberStyle = NumberStyle::Arabic;
};

}  // namespace PdfSdk::Layout
