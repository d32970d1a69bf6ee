#pragma once
// One text recognition engine: finds the text of a page image and gives it
// back as page-model lines (characters with boxes, baseline, a size
// estimate and the engine's confidence), plus the picture areas it found.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdfsdk/PageModel.h"

namespace tesseract {
class TessBaseAPI;
}

namespace PdfSdk::Ocr {

// Pixels of a rendered page: 8-bit gray or RGB rows, top to bottom.
struct PageImage {
  const unsigned char* samples = nullptr;
  int width = 0;
  int height = 0;
  int components = 3;
  int stride = 0;
  float scale = 1;  // pixels per point
  float x0 = 0;     // page position of the image's top left corner, points
  float y0 = 0;
};

// What the engine read on a page, all words counted (also those too unsure
// to keep): the evidence for whether the image holds text at all.
struct ReadingFacts {
  int words = 0;
  int characters = 0;
  int wordLike = 0;       // words read with confidence that are shaped like words
  double confidence = 0;  // mean over the characters, 0-100
};

struct Recognition {
  std::vector<Model::TextLine> lines;  // characters use font 0
  std::vector<Model::Rect> pictures;   // picture areas, page space
  ReadingFacts facts;
};

// Letters or digits (inner apostrophes, hyphens, points and commas allowed)
// once the punctuation around them is gone, at least two of them, or one CJK
// character. Marks read in a photograph's texture ("=", "\\A\\", "—_")
// are not.
bool ShapedLikeWord(std::u32string_view word);

class Recognizer {
 public:
  // languages as EngineLanguages gives them.
  explicit Recognizer(const std::string& languages);
  ~Recognizer();
  Recognizer(const Recognizer&) = delete;
  Recognizer& operator=(const Recognizer&) = delete;

  // False when the engine or its language data could not be loaded (logged).
  bool Ready() const { return ready_; }
  Recognition Recognize(const PageImage& image);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
  bool ready_ = false;
};

}  // namespace PdfSdk::Ocr
