#pragma once
// Text recognition over the pages of a document: which pages need it (scans,
// text that maps to no Unicode, or every page when asked), rendering them at
// 300 dpi and recognising them in parallel on every core, and putting the
// recognised text into the page model.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Context.h"
#include "ocr/Recognizer.h"
#include "ocr/TextRecovery.h"
#include "pdfsdk/PageModel.h"

namespace PdfSdk::Ocr {

inline constexpr int kRecognitionDpi = 300;

struct RecognizedPage {
  float width = 0, height = 0;         // the page as it was rendered, points
  std::vector<Model::TextLine> lines;  // characters use font 0
  std::vector<Model::Image> pictures;  // picture areas cut from the page image
  std::vector<Model::Rule> rules;      // rules seen in the page image
};

class RecognizedPages {
 public:
  const RecognizedPage* Find(int pageNumber) const;
  bool Empty() const { return pages_.empty(); }
  int Count() const { return static_cast<int>(pages_.size()); }
  void Add(int pageNumber, RecognizedPage page) { pages_[pageNumber] = std::move(page); }

  // A recognised page's text replaces the page's own, and the page image it
  // was read from gives way to the pictures and rules found on it. Other
  // pages are left alone.
  void ApplyTo(Model::Page& page) const;

 private:
  std::map<int, RecognizedPage> pages_;
};

// What a page offers as text: characters that map to Unicode, those that
// do not, and how much of the page images cover (0-1).
struct TextSurvey {
  int usable = 0;
  int unusable = 0;
  float imageCover = 0;
  int paths = 0;  // filled or stroked; counted only on pages that otherwise look scanned
};

TextSurvey SurveyPage(fz_context* ctx, fz_page* page);
// A scan (an image over most of the page, hardly any text and hardly any
// drawing), or text that mostly maps to no Unicode.
bool NeedsRecognition(const TextSurvey& survey);

// Whether what recognition read on a page is text: a scan of text reads as
// words the engine is sure of, a photograph as scattered marks and fragments
// it is unsure of. A page that does not read as text keeps what it has.
bool ReadsAsText(const ReadingFacts& facts);

struct RecognitionJob {
  std::string source;
  std::string password;
  std::vector<int> pages;  // 1-based
  Settings settings;
  // Called on the calling thread as pages are done (all pages count, also
  // those that needed no recognition); recognized: pages recognised so far.
  std::function<void(int done, int total, int recognized)> progress;
  std::function<bool()> cancelled;  // polled between pages
};

struct RecognitionOutcome {
  RecognizedPages pages;
  bool cancelled = false;
};

RecognitionOutcome RecognizePages(const RecognitionJob& job);

}  // namespace PdfSdk::Ocr
