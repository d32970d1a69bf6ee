/*
 * Recognises page numbers in header and footer pieces and rebuilds those pieces as word-processor
 * paragraphs. FindPageNumber reads a piece's text as numbers and words, folds it into a shape such
 * as "page # of #", and accepts it only when that shape is in a fixed list. MarkPageNumbers then
 * uses MarkField to split runs so the number (and any page total) become field runs, and records
 * the first number it finds on the layout. JoinRunningPieces merges pieces sharing a baseline into
 * one paragraph whose tab stops are measured from the area RunningArea gives. Source lines point
 * into runs by run index and offset, so every reshaping of runs recomputes those pointers.
 */
#include "layout/Running.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "layout/Paragraphs.h"

namespace PdfSdk::Layout {
namespace {

// Greedy subtraction from the largest part down, in lower case: 14 takes "x" then "iv", giving
// "xiv"; zero or a negative value gives an empty string.
std::string ToRoman(int value) {
  static const std::pair<int, const char*> kParts[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& [part, letters] : kParts)
    for (; value >= part; value -= part) out += letters;
  return out;
}

// The forms a page number takes, with '#' for the numbers (lower case,
// blanks folded).
bool PageNumberShape(const std::string& shape) {
  static const char* const kShapes[] = {"#",
                                        "-#-",
                                        "- # -",
                                        "\xE2\x80\x93 # \xE2\x80\x93",
                                        "\xE2\x80\x94 # \xE2\x80\x94",
                                        "[#]",
                                        "[ # ]",
                                        "(#)",
                                        "( # )",
                                        "page #",
                                        "page # of #",
                                        "page #/#",
                                        "page # / #",
                                        "# of #",
                                        "#/#",
                                        "# / #",
                                        "- # / # -",
                                        "p. #",
                                        "pg. #",
                                        "seite #",
                                        "seite # von #",
                                        "p\xC3\xA1gina #",
                                        "pagina #",
                                        "\xE7\xAC\xAC#\xE9\xA1\xB5",
                                        "\xE7\xAC\xAC # \xE9\xA1\xB5",
                                        "\xE7\xAC\xAC#\xE9\xA0\x81"};
  // The whole shape must match an entry exactly, so the caller must already have lowered the words
  // and folded blanks into single spaces.
  return std::find_if(std::begin(kShapes), std::end(kShapes),
                      [&](const char* s) { return shape == s; }) != std::end(kShapes);
}

// Splits the runs of p so that bytes [begin, end) of its text are runs of
// their own, marked as the field; the source lines keep their places.
void MarkField(Paragraph& p, size_t begin, size_t end, RunField field) {
  std::vector<size_t> starts;  // text offset of each run
  size_t at = 0;
  for (const Run& run : p.runs) starts.push_back(at), at += run.text.size();
  auto textAt = [&](size_t run, size_t offset) {
    return run < starts.size() ? starts[run] + offset : at;
  };
  std::vector<size_t> lineAt;
  std::vector<std::vector<size_t>> gapsAt;
  for (const SourceLine& line : p.lines) {
    // Line and gap positions become absolute text offsets before the runs are split, because
    // splitting changes the run indices they hold.
    lineAt.push_back(textAt(line.run, line.offset));
    gapsAt.emplace_back();
    for (const LineGap& gap : line.gaps) gapsAt.back().push_back(textAt(gap.run, gap.offset));
  }
  std::vector<Run> out;
  for (size_t i = 0; i < p.runs.size(); ++i) {
    Run& run = p.runs[i];
    const size_t from = starts[i], to = from + run.text.size();
    // Runs outside the range, and runs that are already a field, are kept whole.
    if (to <= begin || from >= end || run.field != RunField::None) {
      out.push_back(std::move(run));
      continue;
    }
    // a and b clip the range to this run: for a run starting at offset 10 with 8 bytes, and a
    // range of 12 to 14, a is 2 and b is 4, giving pieces [0,2), a field [2,4), and [4,8).
    const size_t a = std::max(begin, from) - from, b = std::min(end, to) - from;
    if (a > 0) out.push_back({run.style, run.text.substr(0, a), RunField::None});
    // A number split over several runs joins the field run just pushed, so it becomes one field.
    if (!out.empty() && out.back().field == field)
      out.back().text += run.text.substr(a, b - a);
    else
      out.push_back({run.style, run.text.substr(a, b - a), field});
    if (b < run.text.size()) out.push_back({run.style, run.text.substr(b), RunField::None});
  }
  p.runs = std::move(out);
  // Maps an absolute offset back to a run and an offset within it; an offset at a run's end lands
  // at the start of the next run, and the last run takes any remainder.
  auto place = [&](size_t offset, size_t& runOut, size_t& offsetOut) {
    size_t run = 0;
    while (run + 1 < p.runs.size() && offset >= p.runs[run].text.size())
      offset -= p.runs[run++].text.size();
    runOut = run;
    offsetOut = offset;
  };
  for (size_t k = 0; k < p.lines.size(); ++k) {
    place(lineAt[k], p.lines[k].run, p.lines[k].offset);
    for (size_t g = 0; g < p.lines[k].gaps.size(); ++g)
      place(gapsAt[k][g], p.lines[k].gaps[g].run, p.lines[k].gaps[g].offset);
  }
}

float BaselineOf(const Paragraph& p) {
  // A paragraph with no lines (one that only carries a border) is placed by the bottom of its box.
  return p.lines.empty() ? p.box.y1 : p.lines.front().baseline;
}

bool NearCentre(const Rect& box, const Rect& area) {
  // The tolerance is the larger of 6 and 3% of the area's width: 15 for an area 500 wide.
  return std::fabs(box.CenterX() - area.CenterX()) < std::max(6.f, 0.03f * area.Width());
}

}  // namespace

bool FindPageNumber(const std::string& text, PageNumberText& out) {
  struct Token {
    size_t begin, end;
    int value;
    NumberStyle style;
  };
  std::vector<Token> tokens;
  std::string shape;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t j = i;
    if (std::isdigit(c)) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      // More than five digits is not taken as a page number, which also keeps the std::stoi call
      // within int range.
      if (j - i > 5) return false;
      tokens.push_back({i, j, std::stoi(text.substr(i, j - i)), NumberStyle::Arabic});
      shape += '#';
    } else if (std::isalpha(c)) {
      while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
      std::string word = text.substr(i, j - i);
      const bool upper = std::isupper(c) != 0;
      std::transform(word.begin(), word.end(), word.begin(),
                     [](unsigned char k) { return static_cast<char>(std::tolower(k)); });
      const int roman = RomanValue(word);
      const bool sameCase =
          std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i),
                      text.begin() + static_cast<std::ptrdiff_t>(j),
                      [&](unsigned char k) { return (std::isupper(k) != 0) == upper; });
      // Letters are a number only when they are one written the usual way
      // ("mix" is not 1009) and small, as front matter numbers are.
      if (roman > 0 && roman <= 300 && sameCase && ToRoman(roman) == word) {
        // "XIV" passes as upper-case 14, since ToRoman(14) gives back the lowered word; "Mix"
        // fails because its letters do not share one case.
        tokens.push_back({i, j, roman, upper ? NumberStyle::UpperRoman : NumberStyle::LowerRoman});
        shape += '#';
      } else {
        shape += word;
      }
    } else if (c == ' ') {
      while (j < text.size() && text[j] == ' ') ++j;
      // Runs of blanks fold to one space, and blanks before the first token are dropped.
      if (!shape.empty()) shape += ' ';
    } else {
      ++j;
      shape += static_cast<char>(c);
    }
    i = j;
  }
  while (!shape.empty() && shape.back() == ' ') shape.pop_back();
  // Only one or two numbers are accepted; the first is the page and the second is the total, as in
  // "3 of 20".
  if (tokens.empty() || tokens.size() > 2 || !PageNumberShape(shape)) return false;
  out = PageNumberText{};
  out.begin = tokens[0].begin;
  out.end = tokens[0].end;
  out.value = tokens[0].value;
  out.style = tokens[0].style;
  if (tokens.size() == 2) {
    out.totalBegin = tokens[1].begin;
    out.totalEnd = tokens[1].end;
  }
  return true;
}

void MarkPageNumbers(std::vector<Paragraph>& running, PageLayout& layout) {
  for (Paragraph& piece : running) {
    PageNumberText number;
    if (!FindPageNumber(piece.Text(), number)) continue;
    // A printed number of 0 means none has been set yet, so the first piece that holds a number
    // decides it and its style.
    if (layout.printedNumber == 0) {
      layout.printedNumber = number.value;
      layout.numberStyle = number.style;
    }
    // MarkField leaves the text unchanged, so the byte offsets of the page number still hold after
    // the total has been split out.
    if (number.totalEnd > number.totalBegin)
      MarkField(piece, number.totalBegin, number.totalEnd, RunField::NumPages);
    MarkField(piece, number.begin, number.end, RunField::Page);
  }
}

std::vector<Paragraph> JoinRunningPieces(const std::vector<Paragraph>& pieces, const Rect& area) {
  std::vector<const Paragraph*> order;
  // A piece with no text is kept only when it draws a top or bottom border.
  for (const Paragraph& p : pieces)
    if (!p.runs.empty() || p.borders.top.Present() || p.borders.bottom.Present())
      order.push_back(&p);
  // The stable sort keeps pieces on equal baselines in their input order.
  std::stable_sort(order.begin(), order.end(), [](const Paragraph* a, const Paragraph* b) {
    return BaselineOf(*a) < BaselineOf(*b);
  });
  std::vector<Paragraph> out;
  for (size_t i = 0; i < order.size();) {
    // The pieces of one baseline, left to right.
    std::vector<const Paragraph*> row = {order[i]};
    const float size = std::max(1.f, order[i]->MainSize());
    size_t j = i + 1;
    // Pieces join a row while their baseline is within half of the first piece's main size: 5
    // points for 10-point text.
    while (j < order.size() &&
           std::fabs(BaselineOf(*order[j]) - BaselineOf(*order[i])) < 0.5f * size)
      row.push_back(order[j++]);
    i = j;
    if (row.size() == 1) {
      out.push_back(*row.front());
      // One line set from the left stands where it stood within the area.
      Paragraph& p = out.back();
      if (p.align == Align::Left && p.lines.size() <= 1)
        p.indentLeft = std::max(0.f, p.box.x0 - area.x0), p.firstLine = 0;
      continue;
    }
    std::sort(row.begin(), row.end(),
              [](const Paragraph* a, const Paragraph* b) { return a->box.x0 < b->box.x0; });
    Paragraph joined = *row.front();
    joined.align = Align::Left;
    joined.indentLeft = joined.indentRight = joined.firstLine = 0;
    joined.tabs.clear();
    for (size_t k = 0; k < row.size(); ++k) {
      const Rect& box = row[k]->box;
      // By default a left tab is placed where the piece began; a piece near the centre gets a
      // centred stop instead, and one ending within max(2 em, 5% of the width) of the right edge
      // gets a right stop at its end (20 for a 400-wide area of 10-point text).
      TabStop stop{std::max(0.f, box.x0 - area.x0), TabAlign::Left, TabLeader::None};
      if (NearCentre(box, area))
        stop = {area.Width() / 2, TabAlign::Center, TabLeader::None};
      else if (area.x1 - box.x1 < std::max(2 * size, 0.05f * area.Width()))
        stop = {std::min(area.Width(), box.x1 - area.x0), TabAlign::Right, TabLeader::None};
      if (k == 0) {
        // A first piece away from the left edge is reached by a tab too.
        if (stop.align != TabAlign::Left || stop.position > size) {
          joined.tabs.push_back(stop);
          joined.runs.insert(joined.runs.begin(), Run{joined.runs.front().style, "\t"});
          // Shifting by one keeps each source line pointing at its own run after the inserted tab
          // run.
          for (SourceLine& line : joined.lines) line.ShiftRuns(1);
        }
        continue;
      }
      joined.tabs.push_back(stop);
      joined.runs.push_back({joined.runs.back().style, "\t", RunField::None});
      // The run count after the tab run is the offset added to the incoming piece's run indices,
      // so its source lines stay on their runs.
      const size_t shift = joined.runs.size();
      for (const Run& run : row[k]->runs) joined.runs.push_back(run);
      for (SourceLine line : row[k]->lines) {
        line.ShiftRuns(shift);
        joined.lines.push_back(std::move(line));
      }
      joined.box.Include(box);
    }
    out.push_back(std::move(joined));
  }
  return out;
}

Rect RunningArea(const std::vector<Paragraph>& pieces, const Rect& area) {
  float left = area.x1, size = 0;
  for (const Paragraph& p : pieces)
    if (!p.runs.empty()) left = std::min(left, p.box.x0), size = std::max(size, p.MainSize());
  Rect own = area;
  // With the area's left edge at 72, text starting at 64 and a size of 10, the gap of 8 is within
  // 20, so the area's left edge moves to 64.
  if (std::fabs(left - area.x0) <= 2 * std::max(size, 1.f)) own.x0 = left;
  return own;
}

}  // namespace PdfSdk::Layout
