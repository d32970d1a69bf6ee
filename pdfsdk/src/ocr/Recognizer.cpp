#include "ocr/Recognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>

#include "layout/Lines.h"
#include "ocr/TextRecovery.h"
#include "pdfsdk/Log.h"

namespace PdfSdk::Ocr {
namespace {

// Words the engine is less sure of than this are specks and texture, not text.
constexpr float kMinConfidence = 15.f;
// A word read with less confidence than this is no evidence of text.
constexpr float kWordLikeConfidence = 60.f;

// Share of the em that the parts of a glyph above the baseline take: letters
// with ascenders and capitals, lower-case letters without, CJK ideographs.
constexpr float kAscenderEm = 0.70f;
constexpr float kXHeightEm = 0.48f;
constexpr float kCjkEm = 0.88f;

struct TextHolder {
  char* text;
  ~TextHolder() { delete[] text; }
};

std::u32string Decode(const char* utf8) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (p != nullptr && *p != 0) {
    char32_t c = *p;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0) c &= (0x3F >> extra);
    ++p;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) c = (c << 6) | (*p & 0x3F);
    out += c;
  }
  return out;
}

// Letters and digits of any script; punctuation, symbols, arrows, box
// drawing, private-use and replacement characters are not.
bool IsLetterOrDigit(char32_t c) {
  if (c < 0x80) return (c >= U'0' && c <= U'9') || ((c | 0x20) >= U'a' && (c | 0x20) <= U'z');
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  const bool symbol = (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
                      (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                      (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
                      (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) || c >= 0xFFF0;
  return !symbol;
}

bool HasAscender(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
         std::u32string_view(U"bdfhklt").find(c) != std::u32string_view::npos;
}

bool IsXHeight(char32_t c) {
  return std::u32string_view(U"acemnorsuvwxz").find(c) != std::u32string_view::npos;
}

// How far a glyph reaches above its baseline, and its height.
struct GlyphSample {
  char32_t code;
  float above;
  float height;
};

float Median(std::vector<float>& values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The font size of a line from how far its glyphs reach above the baseline.
float EstimateSize(const std::vector<GlyphSample>& glyphs, const Model::Rect& lineBox) {
  std::vector<float> ascender, xHeight, cjk;
  for (const GlyphSample& g : glyphs) {
    if (Layout::IsCjk(g.code))
      cjk.push_back(g.height);
    else if (HasAscender(g.code))
      ascender.push_back(g.above);
    else if (IsXHeight(g.code))
      xHeight.push_back(g.above);
  }
  if (!cjk.empty()) return Median(cjk) / kCjkEm;
  if (!ascender.empty()) return Median(ascender) / kAscenderEm;
  if (!xHeight.empty()) return Median(xHeight) / kXHeightEm;
  return lineBox.Height();
}

bool IsPicture(tesseract::PolyBlockType type) {
  return type == tesseract::PT_FLOWING_IMAGE || type == tesseract::PT_HEADING_IMAGE ||
         type == tesseract::PT_PULLOUT_IMAGE;
}

class PageMapping {
 public:
  explicit PageMapping(const PageImage& image) : image_(image) {}
  Model::Rect Box(int left, int top, int right, int bottom) const {
    return {X(left), Y(top), X(right), Y(bottom)};
  }
  float X(float px) const { return image_.x0 + px / image_.scale; }
  float Y(float py) const { return image_.y0 + py / image_.scale; }

 private:
  const PageImage& image_;
};

// The characters of the word at it; boxes of the engine's symbols, or the
// word's box shared out evenly when the symbols do not match the text.
// baseline is the line's; localBaseline where the (perhaps slanted) baseline
// runs under this word.
void AddWord(tesseract::ResultIterator& it, const PageMapping& map, float baseline,
             float localBaseline, float confidence, Model::TextLine& line,
             std::vector<GlyphSample>& glyphs) {
  TextHolder word{it.GetUTF8Text(tesseract::RIL_WORD)};
  int l = 0, t = 0, r = 0, b = 0;
  if (word.text == nullptr || !it.BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) return;
  const std::u32string text = Decode(word.text);
  if (text.empty()) return;
  std::vector<Model::Rect> boxes;
  {
    tesseract::ResultIterator symbols(it);
    do {
      int sl = 0, st = 0, sr = 0, sb = 0;
      TextHolder symbol{symbols.GetUTF8Text(tesseract::RIL_SYMBOL)};
      if (symbol.text == nullptr || !symbols.BoundingBox(tesseract::RIL_SYMBOL, &sl, &st, &sr, &sb))
        break;
      const std::size_t n = Decode(symbol.text).size();
      for (std::size_t k = 0; k < n; ++k) {
        const float w = float(sr - sl) / float(n);
        boxes.push_back(map.Box(int(sl + w * k), st, int(sl + w * (k + 1)), sb));
      }
    } while (!symbols.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
             symbols.Next(tesseract::RIL_SYMBOL));
  }
  const Model::Rect wordBox = map.Box(l, t, r, b);
  if (boxes.size() != text.size()) {
    boxes.clear();
    const float w = wordBox.Width() / float(text.size());
    for (std::size_t k = 0; k < text.size(); ++k)
      boxes.push_back({wordBox.x0 + w * k, wordBox.y0, wordBox.x0 + w * (k + 1), wordBox.y1});
  }
  // Symbol boxes hold the ink alone: a narrow glyph ("1", "l") leaves a gap
  // that the line would read as a blank. A word's characters touch.
  for (std::size_t k = 0; k + 1 < boxes.size(); ++k)
    boxes[k].x1 = std::max(boxes[k].x1, boxes[k + 1].x0);
  // Words of a line stand apart by a blank, except between CJK characters,
  // which the engine gives as words of their own.
  if (!line.chars.empty() && !(Layout::IsCjk(line.chars.back().code) && Layout::IsCjk(text[0]))) {
    Model::Char blank = line.chars.back();
    blank.code = U' ';
    blank.box.x0 = blank.box.x1;
    blank.box.x1 = std::max(blank.box.x0, boxes.front().x0);
    line.chars.push_back(blank);
  }
  for (std::size_t k = 0; k < text.size(); ++k) {
    Model::Char c;
    c.code = text[k];
    c.box = boxes[k];
    c.baseline = baseline;
    c.confidence = confidence / 100.f;
    glyphs.push_back({c.code, localBaseline - c.box.y0, c.box.Height()});
    line.box.Include(c.box);
    line.chars.push_back(c);
  }
}

// Counts the word at it into facts.
void Tally(tesseract::ResultIterator& it, float confidence, ReadingFacts& facts) {
  TextHolder word{it.GetUTF8Text(tesseract::RIL_WORD)};
  if (word.text == nullptr) return;
  const std::u32string text = Decode(word.text);
  if (text.empty()) return;
  const auto n = static_cast<int>(text.size());
  facts.confidence =
      (facts.confidence * facts.characters + double(confidence) * n) / double(facts.characters + n);
  facts.characters += n;
  ++facts.words;
  if (confidence >= kWordLikeConfidence && ShapedLikeWord(text)) ++facts.wordLike;
}

}  // namespace

bool ShapedLikeWord(std::u32string_view word) {
  std::size_t first = 0, last = word.size();
  while (first < last && !IsLetterOrDigit(word[first])) ++first;
  while (last > first && !IsLetterOrDigit(word[last - 1])) --last;
  const std::u32string_view core = word.substr(first, last - first);
  if (core.empty()) return false;
  const bool inner = std::all_of(core.begin(), core.end(), [](char32_t c) {
    return IsLetterOrDigit(c) ||
           std::u32string_view(U"'\u2019-.,").find(c) != std::u32string_view::npos;
  });
  return inner && (core.size() >= 2 || Layout::IsCjk(core[0]));
}

Recognizer::Recognizer(const std::string& languages) : api_(new tesseract::TessBaseAPI) {
  ready_ = api_->Init(DataPath().c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) == 0;
  if (!ready_) {
    WriteLog("Text recognition: cannot load the engine for \"" + languages + "\" from " +
             DataPath());
    return;
  }
  api_->SetPageSegMode(tesseract::PSM_AUTO);
  api_->SetVariable("debug_file", "/dev/null");  // the engine's chatter goes to stderr otherwise
  // Spaces between CJK characters are an artefact of the engine.
  api_->SetVariable("preserve_interword_spaces", "1");
}

Recognizer::~Recognizer() {
  if (api_) api_->End();
}

Recognition Recognizer::Recognize(const PageImage& image) {
  Recognition out;
  if (!ready_) return out;
  api_->SetImage(image.samples, image.width, image.height, image.components, image.stride);
  api_->SetSourceResolution(static_cast<int>(std::lround(image.scale * 72.f)));
  if (api_->Recognize(nullptr) != 0) {
    WriteLog("Text recognition: the engine failed on a page");
    api_->Clear();
    return out;
  }
  std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
  const PageMapping map(image);
  if (!it) {
    api_->Clear();
    return out;
  }
  {
    tesseract::ResultIterator blocks(*it);
    do {
      int l = 0, t = 0, r = 0, b = 0;
      if (IsPicture(blocks.BlockType()) && blocks.BoundingBox(tesseract::RIL_BLOCK, &l, &t, &r, &b))
        out.pictures.push_back(map.Box(l, t, r, b));
    } while (blocks.Next(tesseract::RIL_BLOCK));
  }
  Model::TextLine line;
  std::vector<GlyphSample> glyphs;
  // The line's baseline from (x1, y1) to (x2, y2), pixels.
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  auto flush = [&] {
    if (!line.chars.empty()) {
      const float size = EstimateSize(glyphs, line.box);
      for (Model::Char& c : line.chars) c.size = size;
      out.lines.push_back(std::move(line));
    }
    line = {};
    glyphs.clear();
  };
  do {
    if (IsPicture(it->BlockType())) continue;
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      flush();
      int a = 0, b = 0, c = 0, d = 0;
      if (it->Baseline(tesseract::RIL_TEXTLINE, &a, &b, &c, &d))
        x1 = float(a), y1 = float(b), x2 = float(c), y2 = float(d);
      else
        x1 = x2 = y1 = y2 = -1;
    }
    const float confidence = it->Confidence(tesseract::RIL_WORD);
    Tally(*it, confidence, out.facts);
    if (confidence < kMinConfidence) continue;
    int l = 0, t = 0, r = 0, b = 0;
    if (!it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) continue;
    float baseline = float(b), local = float(b);
    if (y1 >= 0) {
      const float mid = (l + r) / 2.f;
      baseline = (y1 + y2) / 2;
      local = x2 > x1 ? y1 + (y2 - y1) * (mid - x1) / (x2 - x1) : baseline;
    }
    AddWord(*it, map, map.Y(baseline), map.Y(local), confidence, line, glyphs);
  } while (it->Next(tesseract::RIL_WORD));
  flush();
  api_->Clear();
  return out;
}

}  // namespace PdfSdk::Ocr
