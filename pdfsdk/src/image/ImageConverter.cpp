/*
 * Turns a generic conversion job into an ImageJob and routes it by conversionType_: 0 extracts the
 * embedded images, 1 renders the pages. The ImageJob's progress, cancel and warning callbacks lead
 * back into this converter.
 */
#include "ConversionSupport.h"
#include "image/ImageJobs.h"
#include "pdfsdk/Converters.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Path.h"
#include "pdfsdk/Status.h"

namespace PdfSdk {

// Pages and images go into job.folder, named after the source; ConvertTo's
// file names the folder and the stem instead.
ConversionResult PdfToImageConverterBase::ConvertOne(const Job& job) {
  detail::ImageJob image;
  image.source = job.source;
  image.password = job.password;
  image.range = job.range;
  image.folder = job.folder;
  // The title comes from the target file when there is one, otherwise from the source.
  image.title = detail::SourceTitle(job.targetFile.empty() ? job.source : job.targetFile);
  image.outputType = outputType_;
  // A resolution of 0 or less falls back to 150 dpi.
  image.dpi = dpi_ > 0 ? dpi_ : 150;
  image.overwriteMode = job.overwrite ? 1 : 0;
  image.progress = [this](int done, int total) { ReportProgress(kPhasePage, done, total); };
  image.cancelled = [this] { return IsCancelled(); };
  image.warning = [this](const std::string& message) { ReportWarning(message); };
  switch (conversionType_) {
    case 0:
      return detail::ExtractImages(image);
    case 1:
      return detail::RenderPages(image);
    // Any other type is logged and fails with no output.
    default:
      WriteLog("PdfToImageConverterBase::Convert: unknown ConversionType " +
               std::to_string(conversionType_));
      return ConversionResult(StatusCode::Failed, {});
  }
}

}  // namespace PdfSdk
