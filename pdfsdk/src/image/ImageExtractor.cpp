/*
 * Extracts the image XObjects of the chosen pages as PNG files. ExtractImages opens the source,
 * stops early when copying is forbidden, and lists each image once, in order of first use,
 * including images inside form XObjects. Parallel ExtractWorker objects then decode the images,
 * each through its own document, sharing one ExtractPlan. Each worker joins the colour samples
 * with the soft mask and writes through PendingOutputs. The files are committed together only once
 * every item has finished without error. An image that will not decode is skipped with a warning.
 */
#include <set>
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

// Shared by every worker; objects and targets are indexed by the same item index, and warnings
// gathers the skip messages.
struct ExtractPlan {
  const ImageJob& job;
  std::vector<int> objects;  // object numbers of the images, in order of first use
  std::vector<std::string> targets;
  PendingOutputs& outputs;
  WarningQueue warnings;
};

// Forms nested deeper than this are not searched: a crafted file must not
// exhaust the stack.
constexpr int kMaxFormDepth = 32;

// Collects the image XObjects reachable from resources, descending into form
// XObjects. Uses only lookups that report problems as warnings, never throws.
void CollectImages(fz_context* ctx, pdf_obj* resources, std::set<int>& seen, std::set<int>& forms,
                   std::vector<int>& images, int depth = 0) {
  pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
  const int n = pdf_dict_len(ctx, xobjects);
  for (int i = 0; i < n; ++i) {
    pdf_obj* xobject = pdf_dict_get_val(ctx, xobjects, i);
    const int num = pdf_to_num(ctx, xobject);
    if (num <= 0) continue;  // a direct object cannot be an image stream
    pdf_obj* subtype = pdf_dict_get(ctx, xobject, PDF_NAME(Subtype));
    if (pdf_name_eq(ctx, subtype, PDF_NAME(Image))) {
      // seen drops images already listed from an earlier page or form, so each object number
      // appears once.
      if (seen.insert(num).second) images.push_back(num);
    } else if (pdf_name_eq(ctx, subtype, PDF_NAME(Form)) && depth < kMaxFormDepth &&
               forms.insert(num).second) {
      CollectImages(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), seen, forms, images,
                    depth + 1);
    }
  }
}

// Image object numbers of the pages, or a status.
int ListImages(FzDocument& document, const std::vector<int>& pages, std::vector<int>& images) {
  fz_context* ctx = document.ctx();
  pdf_document* pdf = document.pdf();
  std::set<int> seen;
  std::set<int> forms;
  for (int page : pages) {
    pdf_obj* resources = nullptr;
    int failed = 0;
    // fz_var keeps these values valid after a throw out of fz_try, since they are set inside it
    // and read after.
    fz_var(resources);
    fz_var(failed);
    fz_try(ctx) {
      // Page numbers in pages start at 1; the lookup counts from 0.
      pdf_obj* pageObject = pdf_lookup_page_obj(ctx, pdf, page - 1);
      resources = pdf_dict_get_inheritable(ctx, pageObject, PDF_NAME(Resources));
    }
    fz_catch(ctx) { failed = 1; }
    if (failed) {
      WriteLog(std::string(kCaller) + ": cannot read page " + std::to_string(page));
      // One unreadable page stops the whole listing.
      return StatusCode::NeedsRepair;
    }
    CollectImages(ctx, resources, seen, forms, images);
  }
  return StatusCode::Success;
}

// The destructor releases what was loaded on every exit from Run, the mask and colour pixmaps
// before the image.
struct Pixmaps {
  fz_context* ctx;
  fz_image* image = nullptr;
  fz_pixmap* color = nullptr;
  fz_pixmap* mask = nullptr;
  ~Pixmaps() {
    fz_drop_pixmap(ctx, mask);
    fz_drop_pixmap(ctx, color);
    fz_drop_image(ctx, image);
  }
};

// Interleaves the colour samples (gray or RGB, with or without their own
// alpha) with the soft mask, resampled to the image's size when it differs.
Raster Compose(const fz_pixmap* color, const fz_pixmap* mask, bool stencil,
               std::vector<std::uint8_t>& buffer) {
  Raster raster;
  raster.width = color->w;
  raster.height = color->h;
  // The colour channels without the pixmap's own alpha.
  const int colorants = color->n - color->alpha;
  if (stencil) {
    // A stencil mask decodes to coverage only: painted pixels become black.
    raster.components = 1;
    raster.stride = raster.width;
    buffer.resize(std::size_t(raster.width) * raster.height);
    for (int y = 0; y < raster.height; ++y)
      for (int x = 0; x < raster.width; ++x)
        buffer[std::size_t(y) * raster.width + x] = 255 - color->samples[y * color->stride + x];
    raster.samples = buffer.data();
    return raster;
  }
  if (mask == nullptr) {
    // Without a mask, the raster points into the pixmap's own samples, so the pixmap must outlive
    // the raster.
    raster.components = color->n;
    raster.stride = color->stride;
    raster.samples = color->samples;
    return raster;
  }
  // One alpha channel from the mask is added; the colour's own alpha, if any, is skipped, because
  // src steps over all n components but only the colour channels are copied.
  raster.components = colorants + 1;
  raster.stride = std::ptrdiff_t(raster.width) * raster.components;
  buffer.resize(std::size_t(raster.stride) * raster.height);
  for (int y = 0; y < raster.height; ++y) {
    // Nearest-neighbour scaling: a mask 50 rows high under a 100-row image gives my = y / 2.
    const int my = static_cast<int>(std::int64_t(y) * mask->h / raster.height);
    const std::uint8_t* src = color->samples + std::ptrdiff_t(y) * color->stride;
    const std::uint8_t* alphaRow = mask->samples + std::ptrdiff_t(my) * mask->stride;
    std::uint8_t* dst = buffer.data() + std::ptrdiff_t(y) * raster.stride;
    for (int x = 0; x < raster.width; ++x) {
      const int mx = static_cast<int>(std::int64_t(x) * mask->w / raster.width);
      for (int c = 0; c < colorants; ++c) *dst++ = src[c];
      *dst++ = alphaRow[mx * mask->n];
      src += color->n;
    }
  }
  raster.samples = buffer.data();
  return raster;
}

class ExtractWorker : public ItemWorker {
 public:
  // Each worker opens the source itself, so workers do not share a document.
  explicit ExtractWorker(ExtractPlan& plan)
      : plan_(plan), document_(plan.job.source, plan.job.password) {}

  int Run(int index) override {
    const int num = plan_.objects[index];
    fz_context* ctx = document_.ctx();
    pdf_document* pdf = document_.pdf();
    Pixmaps held{ctx};
    pdf_obj* ref = nullptr;
    int failed = 0;
    int tooLarge = 0;
    char reason[256] = "";
    fz_var(ref);
    fz_var(tooLarge);
    fz_var(failed);
    fz_try(ctx) {
      ref = pdf_new_indirect(ctx, pdf, num, 0);
      held.image = pdf_load_image(ctx, pdf, ref);
      // The pixel cap is checked on the image's size before any samples are decoded.
      if (static_cast<long long>(held.image->w) * held.image->h > kMaxPixels) {
        tooLarge = 1;
      } else {
        held.color = fz_get_pixmap_from_image(ctx, held.image, nullptr, nullptr, nullptr, nullptr);
        fz_colorspace* cs = held.color->colorspace;
        // Colour spaces other than gray and RGB, such as CMYK, are converted to RGB, keeping any
        // alpha.
        if (cs != nullptr && !fz_colorspace_is_gray(ctx, cs) && !fz_colorspace_is_rgb(ctx, cs)) {
          fz_pixmap* rgb = fz_convert_pixmap(ctx, held.color, fz_device_rgb(ctx), nullptr, nullptr,
                                             fz_default_color_params, 1);
          fz_drop_pixmap(ctx, held.color);
          held.color = rgb;
        }
        if (held.image->mask != nullptr)
          held.mask =
              fz_get_pixmap_from_image(ctx, held.image->mask, nullptr, nullptr, nullptr, nullptr);
      }
    }
    // The reference is dropped whether or not loading threw.
    fz_always(ctx) { pdf_drop_obj(ctx, ref); }
    fz_catch(ctx) {
      fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
      failed = 1;
    }
    const std::string what = "image object " + std::to_string(num);
    if (failed || tooLarge) {
      // One undecodable image must not cost the others.
      plan_.warnings.Add(std::string(kCaller) + ": skipped " + what + ": " +
                         (tooLarge ? "larger than the pixel cap" : reason));
      return StatusCode::Success;
    }
    std::vector<std::uint8_t> buffer;
    // A pixmap with no colour space is a stencil mask.
    const bool stencil = held.color->colorspace == nullptr;
    Raster raster = Compose(held.color, held.mask, stencil, buffer);
    raster.continuousTone = !stencil;
    int status = 0;
    // Open can fail, in which case its status ends this item.
    OutputFile* out = plan_.outputs.Open(index, plan_.targets[index], &status);
    if (out == nullptr) return status;
    status = WritePng(out->Stream(), raster);
    if (status != 0) return status;
    // Finish marks this item's file as done; it is committed later with the others.
    return plan_.outputs.Finish(index);
  }

 private:
  ExtractPlan& plan_;
  FzDocument document_;
};

}  // namespace

ConversionResult ExtractImages(const ImageJob& job) {
  OpenedSource source = OpenSource(kCaller, job.source, job.password, job.range);
  // A source that cannot be opened returns its status with no paths.
  if (source.status != 0) return ConversionResult(source.status, {});
  FzDocument& document = *source.document;
  pdf_document* pdf = document.pdf();
  if (!document.OpenedAsOwner() && !pdf_has_permission(document.ctx(), pdf, FZ_PERMISSION_COPY)) {
    // Success without output and without any progress: the host sees
    // progress 0 and asks for the permissions password.
    WriteLog(std::string(kCaller) + ": " + job.source +
             " forbids copying and no owner password was given; nothing extracted");
    return ConversionResult(StatusCode::Success, {});
  }
  std::vector<int> objects;
  if (int status = ListImages(document, source.pages, objects); status != 0)
    return ConversionResult(status, {});
  // The listing document is released; each worker opens its own.
  source.document.reset();
  const int total = static_cast<int>(objects.size());
  if (total == 0) {
    // No folder is made: its absence tells the host there were no images.
    WriteLog(std::string(kCaller) + ": " + job.source + " has no images in the pages converted");
    job.progress(1, 1);
    return ConversionResult(StatusCode::Success, {});
  }
  // The guard removes the folder unless Keep is called.
  FolderGuard folder(job.folder);
  if (int status = CreateFolders(kCaller, job.folder); status != 0)
    return ConversionResult(status, {});

  PendingOutputs outputs(objects.size());
  ExtractPlan plan{job, std::move(objects), {}, outputs, {}};
  // Names are numbered from 1 in listing order, such as "title_image_1.png", each passed through
  // ChooseOutputPath with the overwrite mode.
  for (int n = 1; n <= total; ++n) {
    const std::string name = job.title + "_image_" + std::to_string(n) + ".png";
    plan.targets.push_back(ChooseOutputPath(Path::Combine(job.folder, name), job.overwriteMode));
  }
  // Each worker the factory makes refers to the same plan.
  const ParallelOutcome outcome = RunImageItems(
      job, total, [&plan] { return std::make_unique<ExtractWorker>(plan); }, plan.warnings);
  // A cancelled run returns no paths.
  if (outcome.cancelled) return ConversionResult(StatusCode::Cancelled, {});
  if (outcome.status != 0) return ConversionResult(outcome.status, {});
  // Commits happen only after every item has finished; a failed commit returns its status.
  if (int status = outputs.CommitAll(kCaller); status != 0) return ConversionResult(status, {});
  // When every image was skipped the folder goes: the host reads its
  // absence as "no images".
  if (!outputs.Paths().empty()) folder.Keep();
  return ConversionResult(StatusCode::Success, outputs.Paths());
}

}  // namespace PdfSdk::detail
