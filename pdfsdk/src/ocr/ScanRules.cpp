#include "ocr/ScanRules.h"

#include <algorithm>
#include <cstdint>

namespace PdfSdk::Ocr {
namespace {

// Pixels darker than this (0-255) are ink.
constexpr int kInk = 160;
// A rule is at least this long (points), at most this thick, and at least
// this many times as long as it is thick: strokes of letters, even of large
// headings, are shorter or stouter.
constexpr float kMinLength = 20.f;
constexpr float kMaxThickness = 3.f;
constexpr float kMinAspect = 12.f;
// Within a line of pixels, a run of ink at least this long (points) may be
// part of a rule (a slightly turned rule crosses rows in runs of its own),
// and gaps this short (points) do not break it (speckles, worn toner).
constexpr float kMinRun = 8.f;
constexpr float kGap = 0.75f;
// Lines of pixels a rule may skip without breaking.
constexpr int kSkipLines = 2;

// The ink of the image, one byte a pixel, row by row.
std::vector<std::uint8_t> InkMask(const PageImage& image) {
  std::vector<std::uint8_t> ink(std::size_t(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = image.samples + std::size_t(y) * image.stride;
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = row + std::size_t(x) * image.components;
      const int level = image.components >= 3 ? (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8 : p[0];
      ink[std::size_t(y) * image.width + x] = level < kInk ? 1 : 0;
    }
  }
  return ink;
}

// The ink seen along lines of pixels (rows, or columns) of the mask.
struct Lines {
  const std::vector<std::uint8_t>& ink;
  int count;             // lines
  int length;            // pixels along a line
  std::size_t lineStep;  // mask offset from one line to the next
  std::size_t pixelStep;
  bool At(int line, int pos) const { return ink[line * lineStep + pos * pixelStep] != 0; }
};

// Ink that runs on from line to line: a rule when long and thin.
struct Piece {
  int from = 0, to = 0;          // along the lines, pixels
  int lastFrom = 0, lastTo = 0;  // the run on the last line
  int lastLine = 0;
  double ink = 0;      // pixels
  double inkLine = 0;  // sum of line index times pixels
};

struct Run {
  int from, to;
  int ink;
};

std::vector<Run> RunsOf(const Lines& lines, int line, int minRun, int gap) {
  std::vector<Run> runs;
  int pos = 0;
  while (pos < lines.length) {
    if (!lines.At(line, pos)) {
      ++pos;
      continue;
    }
    Run run{pos, pos + 1, 0};
    int blank = 0;
    for (; pos < lines.length && blank <= gap; ++pos) {
      if (lines.At(line, pos)) {
        ++run.ink;
        run.to = pos + 1;
        blank = 0;
      } else {
        ++blank;
      }
    }
    if (run.to - run.from >= minRun) runs.push_back(run);
  }
  return runs;
}

// Pieces of ink along the lines: runs on neighbouring lines that overlap
// belong to one piece.
std::vector<Piece> PiecesOf(const Lines& lines, int minRun, int gap) {
  std::vector<Piece> open, done;
  for (int line = 0; line < lines.count; ++line) {
    for (const Run& run : RunsOf(lines, line, minRun, gap)) {
      auto joins = [&](const Piece& p) {
        return p.lastLine < line && run.from <= p.lastTo + gap && p.lastFrom <= run.to + gap;
      };
      const auto found = std::find_if(open.begin(), open.end(), joins);
      Piece& piece = found != open.end() ? *found : open.emplace_back(Piece{run.from, run.to});
      piece.from = std::min(piece.from, run.from);
      piece.to = std::max(piece.to, run.to);
      piece.lastFrom = run.from;
      piece.lastTo = run.to;
      piece.lastLine = line;
      piece.ink += run.ink;
      piece.inkLine += double(run.ink) * line;
    }
    const auto ended = std::stable_partition(
        open.begin(), open.end(), [&](const Piece& p) { return p.lastLine >= line - kSkipLines; });
    done.insert(done.end(), ended, open.end());
    open.erase(ended, open.end());
  }
  done.insert(done.end(), open.begin(), open.end());
  return done;
}

// A rule half of whose length runs through letters is part of them.
constexpr float kInLetters = 0.5f;

// How much of the rule's length runs through the boxes of letters that
// span it across.
float LengthInLetters(const Model::Rule& rule, const std::vector<Model::TextLine>& text) {
  const bool horizontal = rule.Horizontal();
  const float across = horizontal ? rule.box.CenterY() : rule.box.CenterX();
  const float from = horizontal ? rule.box.x0 : rule.box.y0;
  const float to = horizontal ? rule.box.x1 : rule.box.y1;
  std::vector<std::pair<float, float>> spans;
  for (const Model::TextLine& line : text) {
    const Model::Rect& l = line.box;
    if (horizontal ? (l.y0 > across || l.y1 < across || l.x1 < from || l.x0 > to)
                   : (l.x0 > across || l.x1 < across || l.y1 < from || l.y0 > to))
      continue;
    for (const Model::Char& c : line.chars) {
      if (c.code == U' ') continue;
      const Model::Rect& b = c.box;
      if (horizontal && b.y0 <= across && across <= b.y1)
        spans.emplace_back(std::max(from, b.x0), std::min(to, b.x1));
      else if (!horizontal && b.x0 <= across && across <= b.x1)
        spans.emplace_back(std::max(from, b.y0), std::min(to, b.y1));
    }
  }
  std::sort(spans.begin(), spans.end());
  float covered = 0, reach = from;
  for (const auto& [a, b] : spans) {
    const float start = std::max(a, reach);
    if (b > start) covered += b - start;
    reach = std::max(reach, b);
  }
  return covered;
}

bool Inside(const std::vector<Model::Rect>& areas, float x, float y) {
  return std::any_of(areas.begin(), areas.end(), [&](const Model::Rect& a) {
    return x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1;
  });
}

void AddRules(const Lines& lines, bool horizontal, const PageImage& image,
              const std::vector<Model::Rect>& pictures, const std::vector<Model::TextLine>& text,
              std::vector<Model::Rule>& out) {
  const float scale = image.scale;
  const int minRun = std::max(2, int(kMinRun * scale));
  const int gap = std::max(1, int(kGap * scale));
  for (const Piece& piece : PiecesOf(lines, minRun, gap)) {
    const float length = float(piece.to - piece.from);
    const float thickness = float(piece.ink) / length;
    if (length < kMinLength * scale || thickness > kMaxThickness * scale ||
        length < kMinAspect * thickness)
      continue;
    const float middle = float(piece.inkLine / piece.ink) + 0.5f;
    const float half = std::max(thickness, 1.f) / 2;
    // Pixels to page space: along the lines, and across them.
    const float a0 = float(piece.from) / scale, a1 = float(piece.to) / scale;
    const float b0 = (middle - half) / scale, b1 = (middle + half) / scale;
    Model::Rule rule;
    rule.box = horizontal ? Model::Rect{image.x0 + a0, image.y0 + b0, image.x0 + a1, image.y0 + b1}
                          : Model::Rect{image.x0 + b0, image.y0 + a0, image.x0 + b1, image.y0 + a1};
    const float ruleLength = horizontal ? rule.box.Width() : rule.box.Height();
    if (!Inside(pictures, rule.box.CenterX(), rule.box.CenterY()) &&
        LengthInLetters(rule, text) < kInLetters * ruleLength)
      out.push_back(rule);
  }
}

}  // namespace

std::vector<Model::Rule> FindRules(const PageImage& image, const std::vector<Model::Rect>& pictures,
                                   const std::vector<Model::TextLine>& text) {
  std::vector<Model::Rule> rules;
  if (image.samples == nullptr || image.width <= 0 || image.height <= 0) return rules;
  const std::vector<std::uint8_t> ink = InkMask(image);
  const auto w = std::size_t(image.width);
  AddRules({ink, image.height, image.width, w, 1}, true, image, pictures, text, rules);
  AddRules({ink, image.width, image.height, 1, w}, false, image, pictures, text, rules);
  return rules;
}

}  // namespace PdfSdk::Ocr
