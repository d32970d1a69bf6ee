#include "Repair.h"

#include <memory>
#include <stdexcept>

#include "Context.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/OutputFile.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {
namespace {

constexpr const char* kCaller = "RewritePdf";

// Loads every page so that MuPDF repairs what only shows on use (a broken
// page tree or object offsets) before the file is written.
// A page that still fails is left to the conversion of the copy to report.
void TouchPages(fz_context* ctx, fz_document* doc) {
  const int count = fz_count_pages(ctx, doc);
  for (int i = 0; i < count; ++i) {
    fz_try(ctx) { fz_drop_page(ctx, fz_load_page(ctx, doc, i)); }
    fz_catch(ctx) { fz_warn(ctx, "page %d does not load: %s", i + 1, fz_caught_message(ctx)); }
  }
}

}  // namespace

int RewritePdf(const std::string& source, const std::string& target, const std::string& password) {
  std::unique_ptr<FzDocument> document;
  try {
    document = std::make_unique<FzDocument>(source, password);
  } catch (const std::exception& e) {
    WriteLog(std::string(kCaller) + ": " + e.what());
    return StatusCode::Failed;
  }
  OutputFile out(target);
  if (out.Status() != 0 || out.Close() != 0) {
    WriteLog(std::string(kCaller) + ": cannot create an output file beside " + target);
    return out.Status();
  }
  fz_context* ctx = document->ctx();
  pdf_document* pdf = document->pdf();
  pdf_write_options options = pdf_default_write_options;
  options.do_garbage = 1;
  options.do_compress = 1;
  options.do_encrypt = document->OpenedAsOwner() ? PDF_ENCRYPT_NONE : PDF_ENCRYPT_KEEP;
  const char* tempPath = out.TempPath().c_str();
  int failed = 0;
  char reason[256] = "";
  fz_var(failed);
  fz_try(ctx) {
    TouchPages(ctx, document->doc());
    pdf_save_document(ctx, pdf, tempPath, &options);
  }
  fz_catch(ctx) {
    fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
    failed = 1;
  }
  if (failed) {
    WriteLog(std::string(kCaller) + ": cannot rewrite " + source + ": " + reason);
    return StatusCode::Failed;
  }
  if (const int status = out.Commit(); status != 0) {
    WriteLog(std::string(kCaller) + ": cannot write " + target);
    return status;
  }
  return StatusCode::Success;
}

}  // namespace PdfSdk::detail
