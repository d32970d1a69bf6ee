#include "layout/Leaders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

#include "layout/Running.h"

namespace PdfSdk::Layout {
namespace {

// A leader is at least this many marks, spanning at least this many ems;
// an ellipsis before a number in running text is neither.
constexpr int kLeaderMarks = 3;
constexpr float kLeaderEm = 2.5f;

// Letters of any script; punctuation, currency and maths signs are not.
bool IsLetter(char32_t c) {
  if (c < 0x80) return std::isalpha(static_cast<int>(c)) != 0;
  return c >= 0xC0 && (c < 0x2000 || c >= 0x2400);
}

TabLeader LeaderOf(char32_t c) {
  switch (c) {
    case U'.':
    case 0x2024:  // one dot leader
    case 0x2025:  // two dot leader
    case 0x2026:  // ellipsis
    case 0x22EF:
    case 0xFF0E:
      return TabLeader::Dot;
    case 0x00B7:
    case 0x2219:
    case 0x30FB:
      return TabLeader::MiddleDot;
    case U'-':
    case 0x2010:
    case 0x2013:
    case 0x2014:
      return TabLeader::Hyphen;
    case U'_':
      return TabLeader::Underscore;
    default:
      return TabLeader::None;
  }
}

std::string TextOf(const std::vector<LChar>& chars, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) AppendUtf8(s, chars[i].code);
  return s;
}

// The number a contents line ends with, as a whole piece of text.
bool IsPageNumber(const std::string& text) {
  PageNumberText number;
  return FindPageNumber(text, number) && number.begin == 0 && number.end == text.size() &&
         number.totalEnd == 0;
}

int NumberValue(const std::string& text) {
  PageNumberText number;
  return FindPageNumber(text, number) ? number.value : 0;
}

// The end of the entry's text before chars[end): a trailing leader and the
// blanks around it are left out. kind and marks describe the leader.
size_t StripLeader(const std::vector<LChar>& chars, size_t end, TabLeader& kind, int& marks) {
  kind = TabLeader::None;
  marks = 0;
  size_t at = end;
  while (at > 0) {
    const char32_t c = chars[at - 1].code;
    if (IsSpace(c)) {
      --at;
      continue;
    }
    const TabLeader leader = LeaderOf(c);
    if (leader == TabLeader::None || (kind != TabLeader::None && leader != kind)) break;
    kind = leader;
    ++marks;
    --at;
  }
  if (marks < kLeaderMarks) {
    kind = TabLeader::None;
    marks = 0;
    at = end;
  }
  while (at > 0 && IsSpace(chars[at - 1].code)) --at;
  return at;
}

struct Candidate {
  std::vector<size_t> pieces;  // lines of the page that make the entry, left to right
  std::vector<LChar> entry;    // the entry's characters
  std::vector<LChar> number;   // the page number's characters
  TabLeader leader = TabLeader::None;
};

// A section number set apart from its title ("1.2.3   Title") keeps the
// title's column: the gap becomes a tab to a left stop.
void TabAfterNumber(Line& line) {
  const size_t first =
      static_cast<size_t>(std::find_if(line.chars.begin(), line.chars.end(),
                                       [](const LChar& ch) { return IsSpace(ch.code); }) -
                          line.chars.begin());
  if (first == 0 || first + 1 >= line.chars.size() || line.chars[first].code != U' ') return;
  const LChar& before = line.chars[first - 1];
  const LChar& after = line.chars[first + 1];
  const std::string token = TextOf(line.chars, 0, first);
  const bool numbered = token.size() <= 12 && std::any_of(token.begin(), token.end(), [](char ch) {
                          return ch >= '0' && ch <= '9';
                        });
  if ((numbered || IsPageNumber(token)) && after.box.x0 - before.box.x1 > 0.6f * line.size) {
    line.chars[first].code = U'\t';
    line.tabs.push_back({after.box.x0, TabAlign::Left, TabLeader::None});
  }
}

Line Joined(const Candidate& c, const Model::Page& page) {
  Line line;
  line.chars = c.entry;
  LChar tab = c.number.front();
  tab.code = U'\t';
  tab.box.x0 = c.entry.back().box.x1;
  tab.box.x1 = c.number.front().box.x0;
  tab.underline = tab.strike = false;
  line.chars.push_back(tab);
  line.chars.insert(line.chars.end(), c.number.begin(), c.number.end());
  RefreshLine(line, page);
  TabAfterNumber(line);
  line.tabs.push_back({c.number.back().box.x1, TabAlign::Right, c.leader});
  return line;
}

}  // namespace

bool IsLeaderLine(const Line& line) {
  return !line.tabs.empty() && line.tabs.back().align == TabAlign::Right;
}

bool WrapsInto(const Line& a, const Line& b) {
  // b is no entry of its own (with its own section number), and a ends no
  // sentence: an introduction ending just above the list stays apart.
  if (IsLeaderLine(a) || !IsLeaderLine(b) || b.tabs.size() > 1 || a.chars.empty()) return false;
  const char32_t last = a.chars.back().code;
  if (last == U'.' || last == U':' || last == U';') return false;
  const float em = std::max(1.f, b.size);
  const float number = b.tabs.back().position;
  const float step = b.baseline - a.baseline;
  // The title's first line runs on to the number's column but stops short
  // of the number; the rest starts under it or indented.
  return step > 0.8f * em && step < 1.8f * em && std::fabs(a.size - b.size) < 0.12f * em &&
         a.box.x0 <= b.box.x0 + 0.5f * em && a.box.x1 < number - 0.5f * em &&
         a.box.x1 > number - 8 * em && a.box.x1 > b.box.x0;
}

void JoinLeaderLines(std::vector<Line>& lines, const Model::Page& page) {
  // Rows of pieces on one baseline, left to right.
  std::vector<size_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return lines[a].baseline != lines[b].baseline ? lines[a].baseline < lines[b].baseline
                                                  : lines[a].box.x0 < lines[b].box.x0;
  });
  std::vector<std::vector<size_t>> rows;
  for (size_t i : order) {
    if (!rows.empty() && std::fabs(lines[rows.back().front()].baseline - lines[i].baseline) <
                             0.3f * std::max(lines[i].size, lines[rows.back().front()].size))
      rows.back().push_back(i);
    else
      rows.push_back({i});
  }
  std::vector<Candidate> dotted, gapped;
  for (std::vector<size_t>& row : rows) {
    std::sort(row.begin(), row.end(),
              [&](size_t a, size_t b) { return lines[a].box.x0 < lines[b].box.x0; });
    const Line& last = lines[row.back()];
    Candidate c;
    size_t entryEnd = 0;
    int marks = 0;
    if (row.size() >= 2 && IsPageNumber(last.Text())) {
      // The number stands apart. Before it: the entry, perhaps with its
      // leader, or a leader of its own after the entry.
      size_t k = row.size() - 2;
      TabLeader own = TabLeader::None;
      if (StripLeader(lines[row[k]].chars, lines[row[k]].chars.size(), own, marks) == 0) {
        if (own == TabLeader::None || k == 0) continue;
        --k;
      }
      // The entry: the pieces before that stand close together.
      size_t first = k;
      while (first > 0 &&
             lines[row[first]].box.x0 - lines[row[first - 1]].box.x1 < 4 * lines[row[first]].size)
        --first;
      for (size_t i = first; i <= k; ++i) {
        const std::vector<LChar>& chars = lines[row[i]].chars;
        c.entry.insert(c.entry.end(), chars.begin(), chars.end());
      }
      entryEnd = StripLeader(c.entry, c.entry.size(), c.leader, marks);
      if (entryEnd == 0) continue;
      if (c.leader == TabLeader::None) c.leader = own;
      c.entry.resize(entryEnd);
      c.pieces.assign(row.begin() + static_cast<std::ptrdiff_t>(first), row.end());
      c.number = last.chars;
    } else {
      // Entry, leader and number in one piece.
      const std::vector<LChar>& chars = last.chars;
      size_t start = chars.size();
      while (start > 0 && !IsSpace(chars[start - 1].code) &&
             LeaderOf(chars[start - 1].code) == TabLeader::None)
        --start;
      if (start == chars.size() || start == 0 || !IsPageNumber(TextOf(chars, start, chars.size())))
        continue;
      entryEnd = StripLeader(chars, start, c.leader, marks);
      if (c.leader == TabLeader::None || entryEnd == 0) continue;
      c.pieces = {row.back()};
      c.entry.assign(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(entryEnd));
      c.number.assign(chars.begin() + static_cast<std::ptrdiff_t>(start), chars.end());
    }
    const float em = std::max(1.f, c.number.front().size);
    if (c.number.front().box.x0 - c.entry.back().box.x1 < kLeaderEm * em) continue;
    // Without a leader, an entry is a title: values of a table's row that
    // end in a small whole number hold no words.
    if (c.leader == TabLeader::None &&
        std::none_of(c.entry.begin(), c.entry.end(),
                     [](const LChar& l) { return IsLetter(l.code); }))
      continue;
    (c.leader != TabLeader::None ? dotted : gapped).push_back(std::move(c));
  }
  // Entries without a leader stand beside dotted ones, or as a run of
  // right-aligned numbers that rise down the page (a table of two columns
  // has no reason to).
  auto aligned = [](const Candidate& a, const Candidate& b) {
    return std::fabs(a.number.back().box.x1 - b.number.back().box.x1) < 2.f;
  };
  std::vector<Candidate> accepted = std::move(dotted);
  std::vector<Candidate> rest;
  for (Candidate& g : gapped) {
    const bool beside = std::any_of(accepted.begin(), accepted.end(),
                                    [&](const Candidate& d) { return aligned(g, d); });
    (beside ? accepted : rest).push_back(std::move(g));
  }
  if (rest.size() >= 3) {
    bool rising = true;
    for (size_t i = 1; i < rest.size(); ++i)
      rising = rising && aligned(rest[i], rest[0]) &&
               NumberValue(TextOf(rest[i].number, 0, rest[i].number.size())) >=
                   NumberValue(TextOf(rest[i - 1].number, 0, rest[i - 1].number.size()));
    if (rising)
      for (Candidate& g : rest) accepted.push_back(std::move(g));
  }
  if (accepted.empty()) return;
  std::vector<bool> gone(lines.size(), false);
  std::vector<Line> joined;
  for (const Candidate& c : accepted) {
    joined.push_back(Joined(c, page));
    for (size_t piece : c.pieces) gone[piece] = true;
  }
  std::vector<Line> out;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!gone[i]) out.push_back(std::move(lines[i]));
  // The first line of a wrapped title keeps its number's tab as well.
  for (Line& first : out)
    if (std::any_of(joined.begin(), joined.end(),
                    [&](const Line& entry) { return WrapsInto(first, entry); }))
      TabAfterNumber(first);
  for (Line& l : joined) out.push_back(std::move(l));
  lines = std::move(out);
}

}  // namespace PdfSdk::Layout
