/*
 * Renders the selected pages of a PDF with MuPDF, one image file per page, spread over worker
 * threads. RenderPages checks the format and the source, names every target up front and hands a
 * shared RenderPlan to RunImageItems. Each RenderWorker opens its own document, renders the page
 * for its item index, converts the page to gray when it has no colour, and writes it through
 * PendingOutputs. Files are committed only when every page succeeded and the job was not
 * cancelled.
 */
#include <cmath>
#include <vector>

#include "ConversionSupport.h"
#include "image/ImageEncoders.h"
#include "image/ImageJobs.h"
#include "image/ParallelWork.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Path.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::detail {
namespace {

constexpr const char* kCaller = "PdfToImageConverterBase::Convert";
constexpr float kMaxSide = 65000.0f;  // JPEG and GIF store sides in 16 bits

// Shared by all workers: pages and targets are parallel vectors indexed by item, and warnings
// collects notes raised on worker threads.
struct RenderPlan {
  const ImageJob& job;
  ImageFormat format;
  std::vector<int> pages;
  std::vector<std::string> targets;
  PendingOutputs& outputs;
  WarningQueue warnings;
};

// Text pages are usually black on white: a page without colour is written
// as gray, a third of the data to compress and a smaller file, losslessly.
// Fills gray and returns true when every pixel of the RGB pixmap is gray.
bool ToGray(const fz_pixmap* pix, std::vector<unsigned char>& gray) {
  gray.resize(std::size_t(pix->w) * pix->h);
  unsigned char* out = gray.data();
  for (int y = 0; y < pix->h; ++y) {
    // The pixmap is RGB without alpha, so each pixel is three bytes and p steps by 3.
    const unsigned char* p = pix->samples + std::ptrdiff_t(y) * pix->stride;
    unsigned difference = 0;  // branch-free per row
    for (int x = 0; x < pix->w; ++x, p += 3) {
      difference |= (p[0] ^ p[1]) | (p[1] ^ p[2]);
      *out++ = p[0];
    }
    // The scan stops at the first row with colour; the partly filled gray buffer is then ignored
    // by the caller.
    if (difference != 0) return false;
  }
  return true;
}

struct PixmapHandle {
  fz_context* ctx;
  fz_pixmap* pix;
  ~PixmapHandle() { fz_drop_pixmap(ctx, pix); }
};

// The zoom for the requested resolution, lowered (with a note saying so)
// when the page would exceed the pixel cap.
float ScaleFor(fz_rect bounds, int dpi, int page, std::string& note) {
  const float scale = dpi / 72.0f;
  const float w = (bounds.x1 - bounds.x0) * scale;
  const float h = (bounds.y1 - bounds.y0) * scale;
  // Example: an A4 page of 595 by 842 points at 720 dpi comes to 5950 by 8420, about 50.1 million
  // pixels. The factor becomes sqrt(40 / 50.1) times 0.998, about 0.892, and the note reports 642
  // dpi.
  float factor = 1.0f;
  // Rounding the page out to whole pixels adds up to a row and a column,
  // hence the margin below the cap.
  if (static_cast<double>(w) * h > kMaxPixels)
    factor = std::sqrt(kMaxPixels / (double(w) * h)) * 0.998;
  // The side cap applies on its own, so a long narrow page can shrink even when it is under the
  // pixel cap; the max with 1 guards against a zero side.
  factor = std::min({factor, kMaxSide / std::max(w, 1.0f), kMaxSide / std::max(h, 1.0f)});
  if (factor < 1.0f) {
    note = (std::string(kCaller) + ": page " + std::to_string(page) + " at " + std::to_string(dpi) +
            " dpi exceeds the cap of " + std::to_string(kMaxPixels) + " pixels; rendered at " +
            std::to_string(static_cast<int>(dpi * factor)) + " dpi");
  }
  return scale * factor;
}

struct PageHandle {
  fz_context* ctx;
  fz_page* page = nullptr;
  ~PageHandle() { fz_drop_page(ctx, page); }
};

class RenderWorker : public ItemWorker {
 public:
  explicit RenderWorker(RenderPlan& plan)
      : plan_(plan), document_(plan.job.source, plan.job.password) {}

  int Run(int index) override {
    const int pageNumber = plan_.pages[index];
    fz_context* ctx = document_.ctx();
    PageHandle page{ctx};
    fz_pixmap* pix = nullptr;
    fz_rect bounds = fz_empty_rect;
    int failed = 0;
    char reason[256] = "";
    // These variables change inside fz_try, which is built on setjmp; fz_var keeps their values
    // valid in fz_catch.
    fz_var(bounds);
    fz_var(pix);
    fz_var(failed);
    fz_try(ctx) {
      page.page = fz_load_page(ctx, document_.doc(), pageNumber - 1);
      bounds = fz_bound_page(ctx, page.page);
    }
    fz_catch(ctx) {
      fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
      failed = 1;
    }
    if (!failed && fz_is_empty_rect(bounds)) {
      WriteLog(std::string(kCaller) + ": page " + std::to_string(pageNumber) + " has no area");
      return StatusCode::Failed;
    }
    std::string note;
    // After a failed load the scale is only a placeholder; no note is raised and nothing is
    // rendered.
    float scale = failed ? 1.0f : ScaleFor(bounds, plan_.job.dpi, pageNumber, note);
    fz_var(scale);
    if (!note.empty()) plan_.warnings.Add(note);
    if (!failed) {
      fz_try(ctx) {
        pix =
            fz_new_pixmap_from_page(ctx, page.page, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
      }
      fz_catch(ctx) {
        fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
        failed = 1;
      }
    }
    if (failed) {
      // Pages that cannot be loaded usually come from a damaged file that a
      // rewritten copy can still render.
      WriteLog(std::string(kCaller) + ": cannot render page " + std::to_string(pageNumber) +
               " of " + plan_.job.source + ": " + reason);
      return StatusCode::NeedsRepair;
    }
    PixmapHandle held{ctx, pix};
    Raster raster;
    raster.width = pix->w;
    raster.height = pix->h;
    raster.components = pix->n;
    raster.stride = pix->stride;
    raster.samples = pix->samples;
    // gray_ belongs to the worker and is reused from page to page; the raster points into it until
    // WriteImage returns.
    if (ToGray(pix, gray_)) {
      raster.components = 1;
      raster.stride = pix->w;
      raster.samples = gray_.data();
    }
    // The stored resolution reflects any reduction, for example 642 rather than the 720 dpi that
    // was requested.
    raster.dpi = static_cast<int>(std::lround(scale * 72.0f));
    int status = 0;
    // Open and Finish are keyed by the item index; a failed Open hands back its own status.
    OutputFile* out = plan_.outputs.Open(index, plan_.targets[index], &status);
    if (out == nullptr) return status;
    status = WriteImage(out->Stream(), raster, plan_.format);
    if (status != 0) {
      WriteLog(std::string(kCaller) + ": cannot encode page " + std::to_string(pageNumber));
      return status;
    }
    return plan_.outputs.Finish(index);
  }

 private:
  RenderPlan& plan_;
  FzDocument document_;
  std::vector<unsigned char> gray_;
};

}  // namespace

ConversionResult RenderPages(const ImageJob& job) {
  ImageFormat format;
  if (!ImageFormatFromOutputType(job.outputType, format)) {
    WriteLog(std::string(kCaller) + ": unknown OutputType " + std::to_string(job.outputType));
    return ConversionResult(StatusCode::Failed, {});
  }
  // OpenSource checks the file, password and range, and yields the 1-based page numbers that the
  // workers load as pageNumber - 1.
  OpenedSource source = OpenSource(kCaller, job.source, job.password, job.range);
  if (source.status != 0) return ConversionResult(source.status, {});
  source.document.reset();  // every worker opens its own
  FolderGuard folder(job.folder);
  if (int status = CreateFolders(kCaller, job.folder); status != 0)
    return ConversionResult(status, {});

  PendingOutputs outputs(source.pages.size());
  RenderPlan plan{job, format, source.pages, {}, outputs, {}};
  // With title "report", page 7 is named report_7 plus the format's extension, and
  // ChooseOutputPath then applies the overwrite mode.
  for (int page : source.pages) {
    const std::string name = job.title + "_" + std::to_string(page) + "." + FileExtension(format);
    plan.targets.push_back(ChooseOutputPath(Path::Combine(job.folder, name), job.overwriteMode));
  }
  const int total = static_cast<int>(plan.pages.size());
  const ParallelOutcome outcome = RunImageItems(
      job, total, [&plan] { return std::make_unique<RenderWorker>(plan); }, plan.warnings);
  if (outcome.cancelled) {
    WriteLog(std::string(kCaller) + ": cancelled; no page was kept");
    return ConversionResult(StatusCode::Cancelled, {});
  }
  if (outcome.status != 0) return ConversionResult(outcome.status, {});
  // Files are committed only after every page was written, and the folder is kept only once the
  // commit succeeds.
  if (int status = outputs.CommitAll(kCaller); status != 0) return ConversionResult(status, {});
  folder.Keep();
  return ConversionResult(StatusCode::Success, outputs.Paths());
}

}  // namespace PdfSdk::detail
