/*
 * Converts each job's pages into one HTML file, with its images in a folder beside it. The page
 * and every image are written under temporary names. The images are committed first and the page
 * last, so a failure or cancellation leaves no partial output. Pages come from a PageJoiner over
 * the extracted sequence, with recognised text when there is any. HtmlWriter calls back into
 * ImageFolder to store each image and get its relative address.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <vector>

#include "ConversionSupport.h"
#include "html/HtmlWriter.h"
#include "layout/PageJoiner.h"
#include "layout/PageSequence.h"
#include "ocr/PageRecognition.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/OutputFile.h"
#include "pdfsdk/Path.h"
#include "pdfsdk/Status.h"
#include "pdfsdk/WordConverters.h"
#include "word/OutputTarget.h"

namespace PdfSdk {
namespace {

constexpr const char* kCaller = "PdfToHtmlConverterBase::Convert";

// A file name as a relative address: "#", "?", "%", blanks and other
// characters with a meaning in addresses are percent-encoded.
std::string UrlPath(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes at or above 0x80 are kept, so UTF-8 names stay as they are; "my pic#1" becomes
    // "my%20pic%231".
    if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~' || u >= 0x80) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// Images beside the page, written under temporary names and renamed only
// when the whole conversion succeeded.
class ImageFolder {
 public:
  explicit ImageFolder(std::string folder) : folder_(std::move(folder)) {}
  ~ImageFolder() {
    files_.clear();
    // files_ is cleared first, so the uncommitted temporary images are removed before the folder
    // itself.
    if (created_) ::rmdir(folder_.c_str());  // only succeeds when left empty
  }

  std::string Save(const Model::Image& image) {
    // After the first failure, every later save returns an empty address; the converter checks the
    // status after each page.
    if (status_ != 0) return {};
    if (!created_) {
      struct stat st {};
      const bool existed = ::stat(folder_.c_str(), &st) == 0;
      if ((status_ = detail::CreateFolders(kCaller, folder_)) != 0) return {};
      // Only a folder that this conversion created is removed on failure.
      created_ = !existed;
    }
    const std::string name = "image" + std::to_string(files_.size() + 1) + ".png";
    auto file = std::make_unique<OutputFile>(Path::Combine(folder_, name));
    if ((status_ = file->Status()) != 0) return {};
    if (std::fwrite(image.data.data(), 1, image.data.size(), file->Stream()) != image.data.size() ||
        (status_ = file->Close()) != 0) {
      if (status_ == 0) status_ = StatusCode::FromErrno(errno);
      return {};
    }
    files_.push_back(std::move(file));
    // The address is relative to the HTML file, which sits beside the folder.
    return UrlPath(Path::GetFileName(folder_)) + "/" + name;
  }

  int Commit() {
    for (auto& f : files_)
      if (int s = f->Commit(); s != 0) return s;
    // Committed images must stay, so the destructor no longer tries to remove the folder.
    created_ = false;
    return 0;
  }
  int Status() const { return status_; }

 private:
  std::string folder_;
  std::vector<std::unique_ptr<OutputFile>> files_;
  bool created_ = false;
  int status_ = 0;
};

}  // namespace

ConversionResult PdfToHtmlConverterBase::ConvertOne(const Job& job) {
  if (imageType_ != 0) {
    WriteLog(std::string(kCaller) + ": unknown image type " + std::to_string(imageType_));
    return ConversionResult(StatusCode::Failed, {});
  }
  detail::SourceAndTarget opened = detail::OpenSourceAndTarget(
      kCaller, job, ".html", [this](const char* phase, int done) { ReportProgress(phase, done); });
  if (opened.status != 0) return ConversionResult(opened.status, {});
  detail::OpenedSource& source = opened.source;
  const std::unique_ptr<OutputFile>& out = opened.out;
  const std::string& target = opened.target;
  // Drops the five characters of ".html" so that the image folder is named after the page.
  const std::string stem = target.substr(0, target.size() - 5);  // without ".html"
  // Without overwrite, an existing "stem_files" folder is left alone and a numbered name such as
  // "stem_files (2)" is chosen.
  ImageFolder images(job.overwrite ? stem + "_files" : ChooseOutputPath(stem + "_files", 0));
  Html::HtmlWriter writer(out->Stream(), detail::SourceTitle(job.source),
                          [&](const Model::Image& image) { return images.Save(image); });

  const auto recognized = RecognizeText(job, source.pages);
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  detail::FzDocument& doc = *source.document;
  Model::ExtractOptions options;
  options.pngOnly = true;
  options.recognized = recognized.get();
  Layout::PageSequence pages(doc.ctx(), doc.doc(), source.pages, options);
  const int total = static_cast<int>(source.pages.size());
  ReportProgress(kPhasePage, 0, total);
  Layout::PageLayout layout;
  Model::Page page;
  std::string warning;
  Layout::PageJoiner joiner(pages);
  for (int done = 0; joiner.Next(layout, page, warning);) {
    if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
    if (!warning.empty()) ReportWarning(warning);
    writer.AddPage(layout, page);
    // ImageFolder failures show up here, because the writer only received an empty address.
    if (images.Status() != 0) return ConversionResult(images.Status(), {});
    ReportProgress(kPhasePage, ++done, total);
  }
  if (IsCancelled()) return ConversionResult(StatusCode::Cancelled, {});
  ReportProgress(kPhaseWriting, 0);
  writer.End();
  // The images are committed before the page, so the page never points at missing files.
  int status = images.Commit();
  if (status == 0) status = out->Commit();
  if (status != 0) {
    WriteLog(std::string(kCaller) + ": cannot write " + target);
    return ConversionResult(status, {});
  }
  ReportProgress(kPhaseWriting, 100);
  return ConversionResult(StatusCode::Success, {target});
}

}  // namespace PdfSdk
