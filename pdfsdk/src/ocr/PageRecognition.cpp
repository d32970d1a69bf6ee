/*
 * Picks which pages of a document need text recognition, recognises them in parallel and keeps
 * what reads as real text. Each worker opens its own copy of the document. For each page it
 * surveys the existing text and image cover, renders the page, runs the recognizer, finds rules
 * and cuts out pictures. Results go into per-index slots of shared state and are gathered by page
 * number once the run ends. ApplyTo later swaps a recognised page's text, scan image and font for
 * the recognised ones.
 */
#include "ocr/PageRecognition.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

#include "image/ParallelWork.h"
#include "model/FontNames.h"
#include "ocr/Recognizer.h"
#include "ocr/ScanRules.h"
#include "pdfsdk/Log.h"

namespace PdfSdk::Ocr {
namespace {

constexpr const char* kCaller = "Text recognition";
// A page image over this many pixels is recognised at a lower resolution.
constexpr double kMaxPixels = 60e6;
// Images covering this share of the page make it a scan.
constexpr float kScanCover = 0.5f;
// A scan may carry a few characters (a stamp, a page number) of its own,
// and a few drawn marks (a frame, a signature line) ...
constexpr int kFewCharacters = 10;
constexpr int kFewPaths = 8;
// A page of text reads with this mean confidence at least (printed text
// reads above 90, the texture of a photograph below 50) ...
constexpr double kTextConfidence = 65;
// ... and at least this share of what was read, and this many words, are
// shaped like words.
constexpr double kWordLikeShare = 0.5;
constexpr int kFewestWords = 3;

// Counts as unusable: spaces and controls up to 0x20, the replacement character, the private use
// area from 0xE000 to 0xF8FF, and the no-break space.
bool Usable(int c) { return c > 0x20 && c != 0xFFFD && !(c >= 0xE000 && c <= 0xF8FF) && c != 0xA0; }

float Area(fz_rect r) { return fz_is_empty_rect(r) ? 0.f : (r.x1 - r.x0) * (r.y1 - r.y0); }

// Counts the paths a page fills or strokes: drawings of its own (a logo,
// shapes, rules) over a photograph make a slide or a poster, not a scan.
struct PathCounter {
  // The device is the first member, so the fz_device pointer MuPDF passes to the callbacks can be
  // cast back to PathCounter.
  fz_device super;
  int paths;
};

void CountFill(fz_context*, fz_device* dev, const fz_path*, int, fz_matrix, fz_colorspace*,
               const float*, float, fz_color_params) {
  ++reinterpret_cast<PathCounter*>(dev)->paths;
}

void CountStroke(fz_context*, fz_device* dev, const fz_path*, const fz_stroke_state*, fz_matrix,
                 fz_colorspace*, const float*, float, fz_color_params) {
  ++reinterpret_cast<PathCounter*>(dev)->paths;
}

// Runs the whole page and counts each fill and each stroke. On any error it returns 0, which
// counts as few paths.
int CountPaths(fz_context* ctx, fz_page* page) {
  PathCounter* counter = nullptr;
  int paths = 0;
  fz_var(counter);
  fz_var(paths);
  fz_try(ctx) {
    // MuPDF allocates the derived device zeroed, so paths starts at 0. Callbacks left unset are
    // ignored.
    counter = fz_new_derived_device(ctx, PathCounter);
    counter->super.fill_path = CountFill;
    counter->super.stroke_path = CountStroke;
    fz_run_page(ctx, page, &counter->super, fz_identity, nullptr);
    fz_close_device(ctx, &counter->super);
    paths = counter->paths;
  }
  fz_always(ctx) {
    if (counter != nullptr) fz_drop_device(ctx, &counter->super);
  }
  fz_catch(ctx) { paths = 0; }
  return paths;
}

struct PageHandle {
  fz_context* ctx;
  fz_page* page = nullptr;
  ~PageHandle() { fz_drop_page(ctx, page); }
};

struct PixmapHandle {
  fz_context* ctx;
  fz_pixmap* pix = nullptr;
  ~PixmapHandle() { fz_drop_pixmap(ctx, pix); }
};

// The pixels of area (page space) as a PNG picture; false when it cannot
// be cut.
bool CutPicture(fz_context* ctx, fz_pixmap* pix, const PageImage& image, const Model::Rect& area,
                Model::Image& out) {
  // Page-space edges become pixmap pixels relative to the image origin, offset by the pixmap's own
  // origin. Starts are truncated and ends rounded up, so with scale 4 an area from 10.3 to 20.1
  // cuts pixels 41 to 81.
  fz_irect rect;
  rect.x0 = pix->x + static_cast<int>((area.x0 - image.x0) * image.scale);
  rect.y0 = pix->y + static_cast<int>((area.y0 - image.y0) * image.scale);
  rect.x1 = pix->x + static_cast<int>(std::ceil((area.x1 - image.x0) * image.scale));
  rect.y1 = pix->y + static_cast<int>(std::ceil((area.y1 - image.y0) * image.scale));
  fz_pixmap* part = nullptr;
  fz_buffer* png = nullptr;
  bool failed = false;
  fz_var(part);
  fz_var(png);
  fz_var(failed);
  fz_try(ctx) {
    part = fz_new_pixmap_from_pixmap(ctx, pix, &rect);
    png = fz_new_buffer_from_pixmap_as_png(ctx, part, fz_default_color_params);
    out.pixelWidth = part->w;
    out.pixelHeight = part->h;
  }
  fz_always(ctx) { fz_drop_pixmap(ctx, part); }
  fz_catch(ctx) { failed = true; }
  if (failed) return false;
  unsigned char* data = nullptr;
  const std::size_t len = fz_buffer_storage(ctx, png, &data);
  out.data.assign(data, data + len);
  out.format = "png";
  out.box = area;
  fz_drop_buffer(ctx, png);
  return true;
}

// Pixels per point: the recognition resolution, lower for huge pages.
float ScaleFor(float w, float h) {
  // Worked example: a page of 2384×3370 points is about 8.03e6 square points. If the normal scale
  // would pass kMaxPixels, the scale becomes sqrt(60e6/8.03e6) ≈ 2.73, which gives about 6510×9200
  // pixels, or 60 million.
  const float scale = kRecognitionDpi / 72.f;
  if (double(w) * h * scale * scale <= kMaxPixels) return scale;
  return float(std::sqrt(kMaxPixels / (double(w) * h)));
}

fz_page* LoadPage(fz_context* ctx, fz_document* doc, int number) {
  fz_page* page = nullptr;
  fz_var(page);
  // The page number is 1-based. A failed load gives null, which Run then logs as an unreadable
  // page.
  fz_try(ctx) { page = fz_load_page(ctx, doc, number - 1); }
  fz_catch(ctx) { page = nullptr; }
  return page;
}

fz_pixmap* Render(fz_context* ctx, fz_page* page, float scale) {
  fz_pixmap* pix = nullptr;
  fz_var(pix);
  fz_try(ctx) {
    pix = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
  }
  fz_catch(ctx) { pix = nullptr; }
  return pix;
}

// results has one slot per entry of job.pages, and each slot is written only by the worker running
// that index. recognized is atomic because progress reads it while workers add to it.
struct Shared {
  const RecognitionJob& job;
  std::string languages;
  std::vector<std::optional<RecognizedPage>> results;
  std::atomic<int> recognized{0};
};

class RecognitionWorker : public detail::ItemWorker {
 public:
  // The worker opens the document for itself, so it loads and renders pages through its own
  // context.
  explicit RecognitionWorker(Shared& shared)
      : shared_(shared), document_(shared.job.source, shared.job.password) {}

  // Run always returns 0. A page that is skipped, fails or is rejected just leaves its slot empty,
  // and that page keeps its own content.
  int Run(int index) override {
    const int number = shared_.job.pages[index];
    fz_context* ctx = document_.ctx();
    PageHandle page{ctx, LoadPage(ctx, document_.doc(), number)};
    const fz_rect bounds = page.page ? fz_bound_page(ctx, page.page) : fz_empty_rect;
    if (fz_is_empty_rect(bounds)) {
      WriteLog(std::string(kCaller) + ": cannot read page " + std::to_string(number));
      return 0;  // the converter reports the page itself
    }
    // kRecoverEveryPage skips the survey. Otherwise only pages the survey marks as scans go on.
    const bool wanted = shared_.job.settings.type == kRecoverEveryPage ||
                        NeedsRecognition(SurveyPage(ctx, page.page));
    if (!wanted) return 0;
    // The recognizer is made once per worker, on the first wanted page. If it is not ready, every
    // later page of this worker is skipped the same way.
    if (!recognizer_) recognizer_ = std::make_unique<Recognizer>(shared_.languages);
    if (!recognizer_->Ready()) return 0;

    const float w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
    const float scale = ScaleFor(w, h);
    PixmapHandle pix{ctx, Render(ctx, page.page, scale)};
    if (pix.pix == nullptr) {
      WriteLog(std::string(kCaller) + ": cannot render page " + std::to_string(number));
      return 0;
    }
    PageImage image;
    image.samples = pix.pix->samples;
    image.width = pix.pix->w;
    image.height = pix.pix->h;
    image.components = pix.pix->n;
    image.stride = static_cast<int>(pix.pix->stride);
    image.scale = scale;
    // The pixmap's origin, converted back to points and taken relative to the page bounds.
    // CutPicture reverses this conversion.
    image.x0 = pix.pix->x / scale - bounds.x0;
    image.y0 = pix.pix->y / scale - bounds.y0;
    Recognition recognition = recognizer_->Recognize(image);
    if (recognition.lines.empty()) return 0;
    // Text the recognizer read but did not trust is logged and thrown away.
    if (!ReadsAsText(recognition.facts)) {
      const ReadingFacts& facts = recognition.facts;
      WriteLog(std::string(kCaller) + ": page " + std::to_string(number) +
               " reads as no text (mean confidence " +
               std::to_string(std::lround(facts.confidence)) + ", " +
               std::to_string(facts.wordLike) + " of " + std::to_string(facts.words) +
               " words shaped like words); it keeps its own content");
      return 0;
    }

    RecognizedPage result;
    result.width = w;
    result.height = h;
    result.lines = std::move(recognition.lines);
    // Rules are found from the page image, knowing where the pictures and the text lines are.
    result.rules = FindRules(image, recognition.pictures, result.lines);
    for (const Model::Rect& area : recognition.pictures) {
      Model::Image picture;
      if (CutPicture(ctx, pix.pix, image, area, picture))
        result.pictures.push_back(std::move(picture));
    }
    shared_.results[index] = std::move(result);
    ++shared_.recognized;
    return 0;
  }

 private:
  Shared& shared_;
  detail::FzDocument document_;
  std::unique_ptr<Recognizer> recognizer_;  // made for the first page that needs it
};

}  // namespace

// Returns null for a page that was not recognised. The pointer stays valid as long as this object.
const RecognizedPage* RecognizedPages::Find(int pageNumber) const {
  const auto found = pages_.find(pageNumber);
  return found == pages_.end() ? nullptr : &found->second;
}

// Images covering at least kScanCover of the page are treated as the scan and removed. On a
// 612×792 page, a 500×600 image (300000, against a half-page of 242352) goes. The recognised lines
// then replace all of the page's own lines, and every character points to one added font.
void RecognizedPages::ApplyTo(Model::Page& page) const {
  const RecognizedPage* recognized = Find(page.number);
  if (recognized == nullptr) return;
  const float pageArea = page.width * page.height;
  std::erase_if(page.images, [&](const Model::Image& image) {
    return image.box.Width() * image.box.Height() >= kScanCover * pageArea;
  });
  for (const Model::Image& picture : recognized->pictures) page.images.push_back(picture);
  page.rules.insert(page.rules.end(), recognized->rules.begin(), recognized->rules.end());
  page.fonts.push_back(Model::DescribeFont("", false, false, false, true));
  const auto font = static_cast<std::uint16_t>(page.fonts.size() - 1);
  page.lines = recognized->lines;
  for (Model::TextLine& line : page.lines)
    for (Model::Char& c : line.chars) c.font = font;
}

// PRESERVE_IMAGES makes images appear as blocks so their area can be summed. If loading fails, the
// default survey is returned.
TextSurvey SurveyPage(fz_context* ctx, fz_page* page) {
  TextSurvey survey;
  fz_stext_page* text = nullptr;
  fz_var(text);
  fz_rect bounds = fz_empty_rect;
  fz_try(ctx) {
    bounds = fz_bound_page(ctx, page);
    fz_stext_options options{};
    options.flags = FZ_STEXT_PRESERVE_IMAGES;
    text = fz_new_stext_page_from_page(ctx, page, &options);
  }
  fz_catch(ctx) { return survey; }
  float covered = 0;
  for (const fz_stext_block* b = text->first_block; b; b = b->next) {
    if (b->type == FZ_STEXT_BLOCK_IMAGE) {
      covered += Area(fz_intersect_rect(b->bbox, bounds));
      continue;
    }
    for (const fz_stext_line* l = b->u.t.first_line; l; l = l->next)
      for (const fz_stext_char* c = l->first_char; c; c = c->next) {
        if (c->c == ' ' || c->c == '\t') continue;
        (Usable(c->c) ? survey.usable : survey.unusable)++;
      }
  }
  fz_drop_stext_page(ctx, text);
  // Overlapping images can add up to more than the page, so the share is capped at 1. A zero-area
  // page gives 0.
  survey.imageCover = Area(bounds) > 0 ? std::min(1.f, covered / Area(bounds)) : 0.f;
  // Paths are counted only when the cheaper tests already point to a scan, because this runs the
  // page once more.
  if (survey.imageCover >= kScanCover && survey.usable < kFewCharacters)
    survey.paths = CountPaths(ctx, page);
  return survey;
}

// A page needs recognition when its text is mostly unreadable characters, or when it looks like a
// scan: mostly image, almost no text and few drawn paths.
bool NeedsRecognition(const TextSurvey& survey) {
  if (survey.unusable > survey.usable) return true;
  return survey.imageCover >= kScanCover && survey.usable < kFewCharacters &&
         survey.paths <= kFewPaths;
}

// Example: confidence 70 and 4 word-like words out of 10 passes the 3-word minimum but fails the
// share, since 4 < 5, so the page is rejected.
bool ReadsAsText(const ReadingFacts& facts) {
  return facts.confidence >= kTextConfidence && facts.wordLike >= kFewestWords &&
         facts.wordLike >= kWordLikeShare * facts.words;
}

// With recognition turned off or no pages listed, nothing is run. After an early stop, the pages
// already recognised are still returned, keyed by their page numbers in job order.
RecognitionOutcome RecognizePages(const RecognitionJob& job) {
  RecognitionOutcome outcome;
  if (job.settings.type == kRecoverNever || job.pages.empty()) return outcome;
  Shared shared{job, EngineLanguages(job.settings), {}, {}};
  shared.results.resize(job.pages.size());
  const int total = static_cast<int>(job.pages.size());
  detail::ParallelJob parallel;
  parallel.count = total;
  parallel.makeWorker = [&shared] { return std::make_unique<RecognitionWorker>(shared); };
  // Progress reports pages done, the total, and how many pages have been recognised so far.
  parallel.onProgress = [&](int done) {
    if (job.progress) job.progress(done, total, shared.recognized.load());
  };
  parallel.cancelled = job.cancelled;
  const detail::ParallelOutcome run = detail::RunParallel(parallel);
  outcome.cancelled = run.cancelled;
  if (run.status != 0)
    WriteLog(std::string(kCaller) + ": stopped early; some pages keep their own text");
  for (std::size_t i = 0; i < shared.results.size(); ++i)
    if (shared.results[i]) outcome.pages.Add(job.pages[i], std::move(*shared.results[i]));
  return outcome;
}

}  // namespace PdfSdk::Ocr
