#include "layout/TableText.h"
#include "layout/Median.h"

#include <algorithm>
#include <cmath>

namespace PdfSdk::Layout {
namespace {

// Words set as one phrase are at most this far apart (in ems); a column gap
// is wider.
constexpr float kPhraseGapEm = 0.35f;
constexpr float kBin = 0.5f;  // points per bin of the coverage profile

// Letters that proportional fonts draw narrow or wide: when they take the
// same width as the rest, the font is monospaced whatever its name says.
bool Telling(char32_t c) {
  return c == U'i' || c == U'l' || c == U'j' || c == U'.' || c == U':' || c == U'|' || c == U'm' ||
         c == U'w' || c == U'M' || c == U'W';
}

// Text set up or down the page (labels turned to fit narrow columns): its
// characters follow one another in y.
bool RunsAlongY(const Line& line) {
  return line.chars.size() >= 2 && line.box.Height() > line.box.Width() &&
         std::fabs(line.chars.back().baseline - line.chars.front().baseline) > 0.5f * line.size;
}

void SplitWords(const Line& line, std::vector<Word>& out) {
  const bool alongY = RunsAlongY(line);
  Word w;
  std::string text;
  float narrowest = 0, widest = 0;
  bool telling = false;
  auto flush = [&] {
    if (w.chars > 0) {
      w.number = LooksNumeric(text);
      w.text = std::move(text);
      if (telling && w.chars >= 2) {
        w.mono = widest - narrowest < 0.03f * widest;
        w.proportional = !w.mono;
      }
      out.push_back(w);
    }
    w = Word{};
    text.clear();
    telling = false;
  };
  for (const LChar& c : line.chars) {
    if (IsSpace(c.code)) {
      flush();
      continue;
    }
    const float width = alongY ? c.box.Height() : c.box.Width();
    if (w.chars == 0) {
      w.box = c.box;
      w.size = c.size;
      w.bold = line.bold;
      w.mono = c.mono;
      narrowest = widest = width;
    } else {
      w.box.Include(c.box);
      narrowest = std::min(narrowest, width);
      widest = std::max(widest, width);
    }
    telling = telling || Telling(c.code);
    ++w.chars;
    AppendUtf8(text, c.code);
  }
  flush();
}

struct Channel {
  float a, b;  // free x range
};

// Ranges of x that at most `allowance` of the given rows cover with a word.
std::vector<Channel> FreeChannels(const std::vector<const TextRow*>& rows, float x0, float x1,
                                  int allowance) {
  const int bins = std::max(1, static_cast<int>(std::ceil((x1 - x0) / kBin)));
  std::vector<int> cover(bins, 0);
  float left = x1, right = x0;
  for (const TextRow* row : rows) {
    std::vector<bool> mine(bins, false);
    for (const Word& w : row->words) {
      left = std::min(left, w.box.x0);
      right = std::max(right, w.box.x1);
      if (w.box.x1 < x0 || w.box.x0 > x1) continue;
      const int b0 = std::clamp(static_cast<int>((w.box.x0 - x0) / kBin), 0, bins - 1);
      const int b1 = std::clamp(static_cast<int>((w.box.x1 - x0) / kBin), 0, bins - 1);
      for (int b = b0; b <= b1; ++b) mine[b] = true;
    }
    for (int b = 0; b < bins; ++b) cover[b] += mine[b];
  }
  std::vector<Channel> out;
  for (int b = 0; b < bins;) {
    if (cover[b] > allowance) {
      ++b;
      continue;
    }
    int e = b;
    while (e < bins && cover[e] <= allowance) ++e;
    const float a = x0 + static_cast<float>(b) * kBin, z = x0 + static_cast<float>(e) * kBin;
    if (a > left && z < right) out.push_back({a, z});
    b = e;
  }
  return out;
}

// The parts of ch that none of row's words cover, left to right; the spaces
// of a phrase count as covered.
std::vector<Channel> Uncovered(const TextRow& row, const Channel& ch) {
  std::vector<Channel> out;
  float at = ch.a;
  const Word* prev = nullptr;
  for (const Word& w : row.words) {
    if (w.box.x1 <= at || w.box.x0 >= ch.b) continue;
    const bool phrase =
        prev != nullptr && w.box.x0 - prev->box.x1 < kPhraseGapEm * std::max(w.size, prev->size);
    if (w.box.x0 > at + kBin && !phrase) out.push_back({at, w.box.x0});
    at = std::max(at, w.box.x1);
    prev = &w;
  }
  if (ch.b > at + kBin) out.push_back({at, ch.b});
  return out;
}

// True when most rows set words on both sides of ch between the rules
// (fixed, sorted) that enclose it.
bool PartsRuledColumn(const std::vector<const TextRow*>& rows, const Channel& ch,
                      const std::vector<float>& fixed) {
  const auto hi = std::upper_bound(fixed.begin(), fixed.end(), ch.b);
  if (hi == fixed.begin() || hi == fixed.end()) return true;
  const float lo = *(hi - 1), right = *hi;
  int both = 0;
  for (const TextRow* row : rows) {
    bool before = false, after = false;
    for (const Word& w : row->words) {
      before = before || (w.box.x0 >= lo && w.box.x1 <= ch.a + kBin);
      after = after || (w.box.x0 >= ch.b - kBin && w.box.x1 <= right);
    }
    both += before && after;
  }
  return both * 2 > static_cast<int>(rows.size());
}

// True when the gaps that rows leave at a channel look like a column gap:
// wide, or varying from row to row as aligned cells of different widths do
// (a word space is narrow and the same on every row). Word spaces that
// happen to line up in a text column are no column gap: rows that set words
// on both sides as one phrase count with those that cross it against the
// allowance.
bool SeparatesColumns(const std::vector<const TextRow*>& rows, const Channel& ch, float em,
                      int allowance) {
  std::vector<float> gaps;
  int phrases = 0, crossings = 0;
  for (const TextRow* row : rows) {
    const Word* left = nullptr;
    const Word* right = nullptr;
    bool crossed = false;
    for (const Word& w : row->words) {
      if (w.box.x1 <= ch.a + kBin)
        left = &w;
      else if (w.box.x0 >= ch.b - kBin) {
        if (right == nullptr) right = &w;
      } else {
        crossed = true;
      }
    }
    crossings += crossed;
    if (crossed || left == nullptr || right == nullptr) continue;
    const float gap = right->box.x0 - left->box.x1;
    if (gap < kPhraseGapEm * std::max(left->size, right->size) && !left->number && !right->number)
      ++phrases;
    else
      gaps.push_back(gap / em);
  }
  if (phrases > 0 && phrases + crossings > allowance) return false;
  if (gaps.empty()) return (ch.b - ch.a) / em >= 0.9f;
  const float lo = *std::min_element(gaps.begin(), gaps.end());
  const float hi = *std::max_element(gaps.begin(), gaps.end());
  return Median(gaps) >= 0.9f || (lo >= 0.15f && hi - lo >= 0.4f);
}

// Bounds of columns that only headings fill (the names of the column
// variables beside the row names' headings), inside a channel the body
// leaves blank and a rule runs down: wide gaps between heading words on
// either side of the rule. The channel's ends are body text; a gap that
// reaches a rule needs no bound of its own.
std::vector<float> HeadingOnlyBounds(const std::vector<const TextRow*>& headings, const Channel& ch,
                                     const std::vector<float>& fixed, float em) {
  std::vector<Channel> covered{{ch.a, ch.a}, {ch.b, ch.b}};
  for (const TextRow* row : headings)
    for (const Word& w : row->words)
      if (w.box.x1 > ch.a && w.box.x0 < ch.b)
        covered.push_back({std::max(w.box.x0, ch.a), std::min(w.box.x1, ch.b)});
  for (float f : fixed)
    if (f > ch.a && f < ch.b) covered.push_back({f, f});
  std::sort(covered.begin(), covered.end(),
            [](const Channel& l, const Channel& r) { return l.a < r.a; });
  std::vector<float> out;
  float reach = ch.a;
  for (const Channel& c : covered) {
    const bool ruleAfter = std::find(fixed.begin(), fixed.end(), c.a) != fixed.end();
    const bool ruleBefore = std::find(fixed.begin(), fixed.end(), reach) != fixed.end();
    if (c.a - reach >= 0.7f * em && !ruleAfter && !ruleBefore) out.push_back((reach + c.a) / 2);
    reach = std::max(reach, c.b);
  }
  return out;
}

bool Numeric(const TextRow& row, const RowCell& cell) {
  for (size_t i = cell.first; i <= cell.last; ++i)
    if (!row.words[i].number) return false;
  return true;
}

}  // namespace

bool LooksNumeric(const std::string& text) {
  int digits = 0;
  bool exponent = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c)) {
      ++digits;
    } else if ((c == 'e' || c == 'E') && digits > 0 && !exponent) {
      exponent = true;
    } else if (c >= 0x80) {
      // Currency signs, the minus sign, thin and no-break spaces: one
      // multi-byte character each.
      const std::string rest = text.substr(i);
      static const char* const kSigns[] = {"€", "£", "¥", "−", "\u2009", "\u00a0", "\u202f"};
      bool known = false;
      for (const char* s : kSigns)
        if (rest.rfind(s, 0) == 0) {
          i += std::string(s).size() - 1;
          known = true;
          break;
        }
      if (!known) return false;
    } else if (std::string_view("+-.,'()%$* <>").find(static_cast<char>(c)) ==
               std::string_view::npos) {
      return false;
    }
  }
  return digits > 0;
}

std::vector<TextRow> TextRows(const std::vector<Line>& lines, const Rect& area,
                              const std::vector<bool>& skip) {
  std::vector<const Line*> inside;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!skip.empty() && skip[i]) continue;
    const Line& l = lines[i];
    const float cx = l.box.CenterX(), cy = l.box.CenterY();
    if (!area.Empty() && (cx < area.x0 || cx > area.x1 || cy < area.y0 || cy > area.y1)) continue;
    inside.push_back(&l);
  }
  // Turned text lines up where it starts, as turned labels of one heading
  // row do (at the foot of the row when read upwards).
  auto baseline = [](const Line* l) {
    return RunsAlongY(*l) ? l->chars.front().baseline : l->baseline;
  };
  std::sort(inside.begin(), inside.end(),
            [&](const Line* a, const Line* b) { return baseline(a) < baseline(b); });
  std::vector<TextRow> rows;
  for (const Line* l : inside) {
    if (rows.empty() || std::fabs(rows.back().baseline - baseline(l)) >= 0.35f * l->size) {
      rows.emplace_back();
      rows.back().baseline = baseline(l);
      rows.back().size = l->size;
      rows.back().bold = true;
    }
    TextRow& row = rows.back();
    SplitWords(*l, row.words);
    ++row.pieces;
    row.box.Include(l->box);
    row.bold = row.bold && l->bold;
    row.size = std::max(row.size, l->size);
  }
  for (TextRow& row : rows)
    std::sort(row.words.begin(), row.words.end(),
              [](const Word& a, const Word& b) { return a.box.x0 < b.box.x0; });
  return rows;
}

size_t LeadingHeadingRows(const std::vector<TextRow>& rows) {
  size_t heads = 0;
  while (heads < rows.size() && heads < 3) {
    bool numbers = false;
    for (const Word& w : rows[heads].words) numbers = numbers || w.number;
    if (numbers) break;
    ++heads;
  }
  // Only a table whose body holds numbers shows where its headings end; a
  // heading over a single row of numbers (the rest of the table on the next
  // page) does too.
  if (rows.size() == 2 && heads == 1) return 1;
  if (heads == rows.size() || rows.size() - heads < 2) return rows.size() >= 3 ? 1 : 0;
  return heads;
}

std::vector<float> FindColumns(const std::vector<TextRow>& rows, float x0, float x1,
                               const std::vector<float>& fixed, size_t knownHeadings) {
  std::vector<float> seps = fixed;
  const size_t heads = std::max(LeadingHeadingRows(rows), knownHeadings);
  std::vector<const TextRow*> body, headings;
  for (size_t r = 0; r < rows.size(); ++r) (r < heads ? headings : body).push_back(&rows[r]);
  std::vector<float> sizes;
  sizes.reserve(rows.size());
  for (const TextRow& row : rows) sizes.push_back(row.size);
  const float em = std::max(1.f, Median(sizes));
  const int allowance = static_cast<int>(body.size() / 8);
  for (const Channel& ch : FreeChannels(body, x0, x1, allowance)) {
    // A gap a rule runs down is that rule's column bound already; columns
    // only headings fill may stand beside the rule in it.
    if (std::any_of(fixed.begin(), fixed.end(),
                    [&](float f) { return f > ch.a - 2 && f < ch.b + 2; })) {
      const std::vector<float> more = HeadingOnlyBounds(headings, ch, fixed, em);
      seps.insert(seps.end(), more.begin(), more.end());
      continue;
    }
    if (!SeparatesColumns(body, ch, em, allowance)) continue;
    // Inside a ruled column a text bound parts values on both sides of it
    // between the same rules, in most rows: a heading that stands clear of
    // its values (centred over numbers set right) parts nothing.
    if (!fixed.empty() && !PartsRuledColumn(body, ch, fixed)) continue;
    // A row the allowance lets through (a long line, a wide value) keeps
    // its words whole: the bound stays in the part every row leaves free.
    Channel place = ch;
    const std::vector<Channel> clear = FreeChannels(body, ch.a, ch.b, 0);
    if (!clear.empty())
      place = *std::max_element(clear.begin(), clear.end(), [](const Channel& a, const Channel& b) {
        return a.b - a.a < b.b - b.a;
      });
    // Headings are often wider than their column's values and stand inside
    // the gap: a heading word wholly inside it belongs to the column on its
    // right (left-aligned or centred over it), so the bound goes left of it.
    // The heading row next to the values decides; rows above it group
    // columns and span them.
    const std::vector<Channel> free =
        headings.empty() ? std::vector<Channel>{} : Uncovered(*headings.back(), place);
    if (!free.empty()) place = free.front();
    const float at = (place.a + place.b) / 2;
    bool near = false;
    for (float f : fixed) near = near || std::fabs(f - at) < 4;
    if (!near) seps.push_back(at);
  }
  std::sort(seps.begin(), seps.end());
  std::vector<float> xs{x0};
  for (float s : seps)
    if (s > xs.back() + 2 && s < x1 - 2) xs.push_back(s);
  xs.push_back(x1);
  return xs;
}

std::vector<RowCell> CellsOfRow(const TextRow& row, const std::vector<float>& xs) {
  const int cols = static_cast<int>(xs.size()) - 1;
  auto column = [&](float x) {
    int c = static_cast<int>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin()) - 1;
    return std::clamp(c, 0, cols - 1);
  };
  std::vector<RowCell> cells;
  for (size_t i = 0; i < row.words.size(); ++i) {
    const Word& w = row.words[i];
    const int c0 = column(w.box.x0 + 0.5f), c1 = column(w.box.x1 - 0.5f);
    if (!cells.empty()) {
      RowCell& last = cells.back();
      const Word& prev = row.words[i - 1];
      const bool sameColumn = column(w.box.CenterX()) == column(prev.box.CenterX());
      // Numbers side by side are always values of their own columns.
      const bool phrase = w.box.x0 - prev.box.x1 < kPhraseGapEm * std::max(w.size, prev.size) &&
                          !w.number && !prev.number;
      if (sameColumn || phrase) {
        last.last = i;
        last.span = std::max(last.span, c1 - last.col + 1);
        continue;
      }
    }
    cells.push_back({i, i, c0, c1 - c0 + 1});
  }
  return cells;
}

std::vector<RowGroup> GroupRows(const std::vector<TextRow>& rows, const std::vector<float>& xs,
                                const std::vector<float>& breaks,
                                const std::vector<std::pair<float, float>>& bands) {
  const int cols = static_cast<int>(xs.size()) - 1;
  std::vector<RowGroup> groups;
  // What the row being built holds per column: 0 blank, 1 text, 2 numbers.
  std::vector<int> held(cols, 0);
  auto bandOf = [&](float y) {
    for (size_t i = 0; i < bands.size(); ++i)
      if (y > bands[i].first && y < bands[i].second) return static_cast<int>(i);
    return -1;
  };
  // Whether a rule or a band's edge stands between text row r and the one
  // above; and whether r sits close under it with nothing between.
  auto broken = [&](size_t r) {
    for (float y : breaks)
      if (y > rows[r - 1].baseline && y < rows[r].box.y0 + 1) return true;
    return false;
  };
  auto close = [&](size_t r) {
    return !broken(r) && rows[r].baseline - rows[r - 1].baseline < 1.7f * rows[r].size;
  };
  auto holds = [&](const TextRow& row, const std::vector<RowCell>& cells, std::vector<int>& h) {
    for (const RowCell& c : cells)
      for (int k = c.col; k < c.col + c.span; ++k) h[k] = std::max(h[k], Numeric(row, c) ? 2 : 1);
  };
  auto goesOnText = [&](const TextRow& row, const RowCell& c, const std::vector<int>& h) {
    return c.span == 1 && h[c.col] == 1 && !Numeric(row, c);
  };
  // Values set in the middle or at the foot of a row whose text wraps stand
  // on a later line: text row r fills only columns blank in h (or goes on
  // with its text), leaves the first column to the line above, and the
  // wrapped text goes on in it or right below it.
  auto valuesBesideWrap = [&](size_t r, const std::vector<int>& h) {
    const TextRow& row = rows[r];
    const std::vector<RowCell> cells = CellsOfRow(row, xs);
    if (cells.empty() || h[0] == 0 || cells.front().col == 0) return false;
    bool fills = false, wraps = false;
    for (const RowCell& c : cells) {
      if (goesOnText(row, c, h)) {
        wraps = true;
        continue;
      }
      for (int k = c.col; k < c.col + c.span; ++k)
        if (h[k] != 0) return false;
      fills = true;
    }
    if (!wraps && r + 1 < rows.size() && close(r + 1)) {
      const std::vector<RowCell> below = CellsOfRow(rows[r + 1], xs);
      wraps = !below.empty() && std::all_of(below.begin(), below.end(), [&](const RowCell& c) {
        return goesOnText(rows[r + 1], c, h);
      });
    }
    return fills && wraps;
  };
  // Wrapped text: only columns that already hold text go on; but not the
  // first line of a row whose values come on a later line.
  auto continues = [&](size_t r, const std::vector<RowCell>& cells) {
    const int heldCount =
        static_cast<int>(std::count_if(held.begin(), held.end(), [](int h) { return h != 0; }));
    if (cells.empty() || static_cast<int>(cells.size()) >= heldCount || heldCount < 2) return false;
    for (const RowCell& c : cells)
      if (!goesOnText(rows[r], c, held)) return false;
    if (cells.front().col != 0) return true;
    std::vector<int> own(cols, 0);
    holds(rows[r], cells, own);
    for (size_t k = r + 1; k < rows.size() && close(k); ++k) {
      if (valuesBesideWrap(k, own)) return false;
      const std::vector<RowCell> below = CellsOfRow(rows[k], xs);
      for (const RowCell& c : below)
        if (!goesOnText(rows[k], c, own)) return true;
    }
    return true;
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    const TextRow& row = rows[r];
    const std::vector<RowCell> cells = CellsOfRow(row, xs);
    bool joins = false;
    if (!groups.empty()) {
      const int band = bandOf(row.baseline);
      if (band >= 0 && band == bandOf(rows[r - 1].baseline))
        joins = !broken(r);
      else if (close(r))
        joins = continues(r, cells) || valuesBesideWrap(r, held);
    }
    if (joins) {
      groups.back().last = r;
    } else {
      groups.push_back({r, r});
      std::fill(held.begin(), held.end(), 0);
    }
    holds(row, cells, held);
  }
  return groups;
}

}  // namespace PdfSdk::Layout
