/*
 * Writes the chosen pages of a document as one plain UTF-8 text file. Each page takes its
 * recognised text when recognition produced some, and MuPDF's structured text otherwise. A form
 * feed goes before every page after the first. Everything goes into an OutputFile that is
 * committed once all pages are written. An unreadable page or a failed commit fails the
 * conversion.
 */
#include <sys/stat.h>

#include "ConversionSupport.h"
#include "ocr/PageRecognition.h"
#include "pdfsdk/Converters.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Path.h"
#include "pdfsdk/Status.h"

namespace PdfSdk {
namespace {

constexpr const char* kCaller = "PdfToTextConverterBase::Convert";

void AppendUtf8(std::string& out, int c) {
  char buffer[FZ_UTFMAX];
  // fz_runetochar writes the character's UTF-8 bytes into buffer and returns how many, at most
  // FZ_UTFMAX.
  out.append(buffer, fz_runetochar(buffer, c));
}

// The page's text in MuPDF's block order (the order of the content, which is
// the reading order of ordinary documents): one line per text line, a blank
// line after each block.
void AppendText(const fz_stext_page* text, std::string& out) {
  for (const fz_stext_block* block = text->first_block; block; block = block->next) {
    // Image blocks add nothing, not even a blank line.
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) AppendUtf8(out, ch->c);
      out += '\n';
    }
    out += '\n';
  }
}

// The text recognised on a page: one line per text line (words carry their
// blanks), a blank line at the end.
void AppendRecognized(const Ocr::RecognizedPage& page, std::string& out) {
  for (const Model::TextLine& line : page.lines) {
    // Each recognised character code is written as a Unicode character.
    for (const Model::Char& c : line.chars) AppendUtf8(out, static_cast<int>(c.code));
    out += '\n';
  }
  out += '\n';
}

// The page's text, or false when the page cannot be read.
bool PageText(detail::FzDocument& document, int pageNumber, std::string& out) {
  fz_context* ctx = document.ctx();
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  int failed = 0;
  fz_var(page);
  fz_var(text);
  fz_try(ctx) {
    // pageNumber is 1-based and MuPDF's index 0-based.
    page = fz_load_page(ctx, document.doc(), pageNumber - 1);
    fz_stext_options options{};
    text = fz_new_stext_page_from_page(ctx, page, &options);
  }
  // The page is dropped on both paths. The text page stays until it has been appended and is freed
  // just after.
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) { failed = 1; }
  // On failure nothing is appended to out.
  if (failed) return false;
  AppendText(text, out);
  fz_drop_stext_page(ctx, text);
  return true;
}

bool Exists(const std::string& path) {
  struct stat st {};
  // Any path stat succeeds on counts as existing, whatever its kind.
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

ConversionResult PdfToTextConverterBase::ConvertOne(const Job& job) {
  detail::OpenedSource source = detail::OpenSource(kCaller, job.source, job.password, job.range);
  if (source.status != 0) return ConversionResult(source.status, {});
  std::string target;
  // Without an explicit file, the name is the source's title plus .txt in the job folder, chosen
  // with the overwrite flag.
  if (job.targetFile.empty()) {
    target = ChooseOutputPath(Path::Combine(job.folder, detail::SourceTitle(job.source) + ".txt"),
                              job.overwrite ? 1 : 0);
  } else {
    target = job.targetFile;
    if (!job.overwrite && Exists(target)) {
      WriteLog(std::string(kCaller) + ": " + target + " exists and may not be replaced");
      return ConversionResult(StatusCode::Failed, {});
    }
  }
  // A target with no directory part makes folders for ".", the current directory.
  if (int status = detail::CreateFolders(
          kCaller, Path::GetDirectoryName(target).empty() ? "." : Path::GetDirectoryName(target));
      status != 0)
    return ConversionResult(status, {});
  OutputFile out(target);
  if (out.Status() != 0) {
    WriteLog(std::string(kCaller) + ": cannot create an output file beside " + target);
    return ConversionResult(out.Status(), {});
  }
  const auto recognized = RecognizeText(job, source.pages);
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  const int total = static_cast<int>(source.pages.size());
  ReportProgress(kPhasePage, 0, total);
  std::string text;
  for (int i = 0; i < total; ++i) {
    if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
    text.clear();
    // Example: three pages give two form feeds, before the second and the third.
    if (i > 0) text += '\f';
    // Recognised text, when there is any for the page, takes precedence over extraction.
    if (const Ocr::RecognizedPage* page = recognized->Find(source.pages[i])) {
      AppendRecognized(*page, text);
    } else if (!PageText(*source.document, source.pages[i], text)) {
      WriteLog(std::string(kCaller) + ": cannot read page " + std::to_string(source.pages[i]) +
               " of " + job.source);
      // An unreadable page ends the conversion without committing the output.
      return ConversionResult(StatusCode::NeedsRepair, {});
    }
    // A short write stops the loop; what is returned then comes from Commit.
    if (std::fwrite(text.data(), 1, text.size(), out.Stream()) != text.size()) break;
    ReportProgress(kPhasePage, i + 1, total);
  }
  if (int status = out.Commit(); status != 0) {
    WriteLog(std::string(kCaller) + ": cannot write " + target);
    return ConversionResult(status, {});
  }
  return ConversionResult(StatusCode::Success, {target});
}

}  // namespace PdfSdk
