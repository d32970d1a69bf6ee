/*
 * Turns a PDF into a tagged copy of itself. Every page is first recognised, and scans get
 * invisible text layers. Then, when createTags_ is set, a PageSequence yields each page's layout.
 * Each layout's elements go into a StructureTree, its paragraph text goes into a ScriptTally, and
 * MarkPage rewrites that page's content as marked content tied to the tree's leaves. Pages the
 * sequence never yielded are then looked up, a language is chosen, and the tree is written.
 * Finally Save writes the document through WriteTarget, compressed and with unreferenced objects
 * collected.
 */
#include <map>
#include <string>

#include "ConversionSupport.h"
#include "layout/PageSequence.h"
#include "model/PageExtractor.h"
#include "ocr/PageRecognition.h"
#include "pdfa/TextLayer.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/PdfConverters.h"
#include "pdfsdk/Status.h"
#include "tagged/ContentTagger.h"
#include "tagged/StructureTree.h"
#include "word/OutputTarget.h"

namespace PdfSdk {
namespace {

// Prefixes every log line this file writes.
constexpr const char* kCaller = "PdfToPdfConverterBase::Convert";

// Counts the scripts of the document's text, to name its language when
// neither the source nor the settings do.
class ScriptTally {
 public:
  // fz_chartorune returns the bytes it consumed, so each step moves to the next UTF-8 character.
  // Digits, spaces, punctuation and unlisted scripts are counted under the empty code.
  void Add(const std::string& utf8) {
    for (const char* s = utf8.c_str(); *s != '\0';) {
      int rune = 0;
      s += fz_chartorune(&rune, s);
      ++counts_[Script(rune)];
    }
  }
  std::string Language() const {
    // With no counted script, best stays empty, so the language is empty.
    const char* best = "";
    int most = 0;
    for (const auto& [language, count] : counts_)
      if (*language != '\0' && count > most) {
        most = count;
        best = language;
      }
    // Kana and Hangul decide over the Han characters they stand among.
    for (const char* over : {"ja", "ko"}) {
      const auto found = counts_.find(over);
      // Example: 1000 characters under zh and 100 under ja give 100 * 10 >= 1000, so ja is
      // returned although zh has most; ja is tried before ko.
      if (found != counts_.end() && found->second * 10 >= most) return over;
    }
    return best;
  }

 private:
  // Unicode blocks: ASCII letters and Latin-1 to Latin Extended-B count as en, hiragana and
  // katakana as ja, Hangul syllables and jamo as ko, CJK unified ideographs as zh, then Cyrillic,
  // Greek, Hebrew and Arabic.
  static const char* Script(int c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c < 0x250)) return "en";
    if (c >= 0x3040 && c < 0x3100) return "ja";
    if ((c >= 0xAC00 && c < 0xD7A4) || (c >= 0x1100 && c < 0x1200)) return "ko";
    if (c >= 0x4E00 && c < 0xA000) return "zh";
    if (c >= 0x400 && c < 0x530) return "ru";
    if (c >= 0x370 && c < 0x400) return "el";
    if (c >= 0x590 && c < 0x600) return "he";
    if (c >= 0x600 && c < 0x700) return "ar";
    return "";
  }
  std::map<const char*, int> counts_;
};

// The language the catalog names: the source's own, the one recognition
// was asked for, or the main script's.
std::string DocumentLanguage(fz_context* ctx, pdf_document* doc, const std::string& ocrLanguage,
                             const ScriptTally& scripts) {
  pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
  const std::string own = pdf_to_text_string(ctx, pdf_dict_get(ctx, catalog, PDF_NAME(Lang)));
  // The catalog's own Lang wins, even over a language recognition was asked for.
  if (!own.empty()) return own;
  // Recognition codes become language tags, zt giving zh-TW; any other code, the empty one
  // included, leaves the choice to the tally.
  static const std::map<std::string, std::string> kOcrLanguages = {
      {"en", "en"}, {"zh", "zh-CN"}, {"zt", "zh-TW"}, {"ja", "ja"}, {"ko", "ko"}};
  if (const auto found = kOcrLanguages.find(ocrLanguage); found != kOcrLanguages.end())
    return found->second;
  return scripts.Language();
}

// The matrix from a page's PDF space to the page model's coordinates.
fz_matrix ModelMatrix(fz_context* ctx, pdf_page* page, int turn) {
  fz_rect mediabox;
  fz_matrix ctm;
  // pdf_page_transform gives the matrix from PDF space to MuPDF's page space. The model matrix of
  // the page bounds and turn then puts drawn content in the coordinates the tree's leaf areas use,
  // so Find can match them.
  pdf_page_transform(ctx, page, &mediabox, &ctm);
  return fz_concat(ctm, Model::PageMatrix(fz_bound_page(ctx, &page->super), turn));
}

// Marks the content of page number (1-based) for tree; 0 or a status
// (logged).
int MarkPage(fz_context* ctx, pdf_document* doc, int number, int turn, Tagged::StructureTree& tree,
             std::vector<pdf_obj*>& pages) {
  // number is 1-based; the tree, pages and MuPDF all take the 0-based index.
  const int index = number - 1;
  pdf_page* page = nullptr;
  Tagged::MarkedPage marked;
  char reason[256] = "";
  int failed = 0;
  // fz_var keeps page and failed valid across the jump into fz_catch.
  fz_var(page);
  fz_var(failed);
  fz_try(ctx) {
    page = pdf_load_page(ctx, doc, index);
    const fz_matrix ctm = ModelMatrix(ctx, page, turn);
    // Find consults the leaves recorded for index, so AddPage must already have run for this page.
    marked = Tagged::MarkPageContent(
        ctx, doc, page, ctm, [&](const Tagged::Placement& at) { return tree.Find(index, at); });
    pdf_obj* contents = pdf_add_stream(ctx, doc, marked.contents, nullptr, 0);
    // The marked stream replaces the page's Contents; the put_drop call takes over the new
    // stream's reference.
    pdf_dict_put_drop(ctx, page->obj, PDF_NAME(Contents), contents);
    pages[static_cast<std::size_t>(index)] = page->obj;
  }
  fz_always(ctx) {
    // Runs on success and failure alike, releasing the tagger's buffer and the loaded page.
    fz_drop_buffer(ctx, marked.contents);
    fz_drop_page(ctx, page != nullptr ? &page->super : nullptr);
  }
  fz_catch(ctx) {
    failed = 1;
    // The message is copied while the caught error is still current.
    fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
  }
  if (failed) {
    WriteLog(std::string(kCaller) + ": page " + std::to_string(number) +
             " cannot be tagged: " + reason);
    return StatusCode::Failed;
  }
  // Marks are recorded only once the page's new content is in place.
  tree.SetMarks(index, marked.mcids);
  return StatusCode::Success;
}

// A missing text-layer font is logged and the conversion goes on without text layers; only a MuPDF
// error while adding them fails it.
int AddTextLayers(fz_context* ctx, pdf_document* doc, const Ocr::RecognizedPages& recognized) {
  std::string font;
  try {
    font = PdfA::TextLayerFont();
  } catch (const std::exception& e) {
    WriteLog(std::string(kCaller) + ": " + e.what() + "; no text layer is added");
    return StatusCode::Success;
  }
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) { PdfA::AddTextLayers(ctx, doc, recognized, font); }
  fz_catch(ctx) { failed = 1; }
  if (failed) WriteLog(std::string(kCaller) + ": cannot add a text layer");
  return failed ? StatusCode::Failed : StatusCode::Success;
}

int Save(fz_context* ctx, pdf_document* doc, const std::string& path) {
  char reason[256] = "";
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    pdf_write_options options = pdf_default_write_options;
    options.do_compress = 1;
    options.do_garbage = 1;  // the replaced content and structure
    // The output keeps the source's encryption.
    options.do_encrypt = PDF_ENCRYPT_KEEP;
    pdf_save_document(ctx, doc, path.c_str(), &options);
  }
  fz_catch(ctx) {
    failed = 1;
    fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
  }
  if (failed) WriteLog(std::string(kCaller) + ": cannot write " + path + ": " + reason);
  return failed ? StatusCode::Failed : StatusCode::Success;
}

}  // namespace

ConversionResult PdfToPdfConverterBase::ConvertOne(const Job& job) {
  detail::SourceAndTarget opened = detail::OpenSourceAndTarget(
      kCaller, job, "-tagged.pdf",
      [this](const char* phase, int done) { ReportProgress(phase, done); });
  if (opened.status != 0) return ConversionResult(opened.status, {});
  // A target that names the source's path is refused before any page is touched.
  if (opened.target == job.source) {
    WriteLog(std::string(kCaller) + ": the source cannot be its own target");
    return ConversionResult(StatusCode::Failed, {});
  }
  detail::OpenedSource& source = opened.source;
  fz_context* ctx = source.document->ctx();
  pdf_document* doc = source.document->pdf();
  // pdf() is null for a source MuPDF opened as another format.
  if (doc == nullptr) {
    WriteLog(std::string(kCaller) + ": " + job.source + " is not a PDF");
    return ConversionResult(StatusCode::Failed, {});
  }
  // Every page: a tagged document describes all of itself.
  std::vector<int> all;
  for (int n = 1; n <= source.document->PageCount(); ++n) all.push_back(n);

  // Recognition covers every page and may take long, so cancellation is checked once it returns.
  const auto recognized = RecognizeForPdf(job, all);
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  // Scans get their invisible text first, so that it is read and tagged
  // like any other text.
  if (!recognized->Empty())
    if (int status = AddTextLayers(ctx, doc, *recognized); status != 0)
      return ConversionResult(status, {});

  // Without createTags_, only the text layers are added before saving.
  if (createTags_) {
    Tagged::StructureTree tree;
    ScriptTally scripts;
    // Indexed by 0-based page; an entry stays null until its page is marked.
    std::vector<pdf_obj*> pages(all.size(), nullptr);
    Layout::PageSequence sequence(ctx, source.document->doc(), all, Model::ExtractOptions{});
    const int total = static_cast<int>(all.size());
    ReportProgress(kPhasePage, 0, total);
    Layout::PageLayout layout;
    Model::Page page;
    std::string warning;
    for (int done = 0; sequence.Next(layout, page, warning);) {
      if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
      if (!warning.empty()) ReportWarning(warning);
      // AddPage before MarkPage for the same page: the tagger's lookups need this page's leaves.
      tree.AddPage(page.number - 1, layout);
      for (const Layout::Block& b : layout.blocks)
        if (b.kind == Layout::BlockKind::Paragraph) scripts.Add(b.paragraph.Text());
      // The first page that cannot be tagged ends the whole conversion.
      if (int status = MarkPage(ctx, doc, page.number, page.turn, tree, pages); status != 0)
        return ConversionResult(status, {});
      ReportProgress(kPhasePage, ++done, total);
    }
    if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
    int failed = 0;
    // Pages the sequence never yielded get their page object here, so WriteStructureTree receives
    // one for every index.
    fz_try(ctx) {
      // A page that could not be read is still a page of the tree.
      for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == nullptr) pages[i] = pdf_lookup_page_obj(ctx, doc, static_cast<int>(i));
    }
    fz_catch(ctx) { failed = 1; }
    fz_var(failed);
    // Chosen only once every page's paragraphs are tallied.
    const std::string language = DocumentLanguage(ctx, doc, TextRecoveryLanguage(), scripts);
    fz_try(ctx) { Tagged::WriteStructureTree(ctx, doc, tree, pages, language); }
    fz_catch(ctx) { failed = 1; }
    if (failed) {
      WriteLog(std::string(kCaller) + ": cannot write the structure tree");
      return ConversionResult(StatusCode::Failed, {});
    }
  }

  ReportProgress(kPhaseWriting, 0);
  // WriteTarget hands Save the path to write to.
  const int status =
      detail::WriteTarget(kCaller, *opened.out, opened.target,
                          [&](const std::string& path) { return Save(ctx, doc, path); });
  if (status != 0) return ConversionResult(status, {});
  ReportProgress(kPhaseWriting, 100);
  return ConversionResult(StatusCode::Success, {opened.target});
}

}  // namespace PdfSdk
