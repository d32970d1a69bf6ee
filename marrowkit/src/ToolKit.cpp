/*
 * Implements IToolKit behind two C entry points. PrepareCopy rewrites a PDF into a different file,
 * and MergeImages turns a list of image files into one PDF with a page per image. Both catch
 * std::exception, log it and return Failed, so no exception reaches the caller. The merge loads
 * every image into memory before opening the output, so an unreadable input fails before any
 * output file is created.
 */
#include <sys/stat.h>

#include <exception>
#include <string>
#include <vector>

#include "ImageSource.h"
#include "PdfBuilder.h"
#include "Repair.h"
#include "marrowkit/MarrowKit.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/OutputFile.h"
#include "pdfsdk/Status.h"

namespace marrowkit {
namespace {

// Equal strings mean the same file; otherwise device and inode are compared, which also matches
// other spellings of a path and hard links. A target that does not exist yet fails stat and counts
// as different.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

class ToolKit final : public IToolKit {
 public:
  ~ToolKit() override = default;

  int PrepareCopy(const std::string& source, const std::string& target,
                  const std::string& password) override {
    // The copy is written beside the source; writing it over the source
    // would replace the user's file with our rewrite.
    if (SameFile(source, target)) {
      PdfSdk::WriteLog("MarrowKit::PrepareCopy: the target is the source itself: " + target);
      return PdfSdk::StatusCode::Failed;
    }
    try {
      return PdfSdk::detail::RewritePdf(source, target, password);
    } catch (const std::exception& e) {
      PdfSdk::WriteLog(std::string("MarrowKit::PrepareCopy: ") + e.what());
      return PdfSdk::StatusCode::Failed;
    }
  }

  int MergeImages(const std::vector<std::string>& images, const std::string& output,
                  MergeProgress progress, void* user) override {
    try {
      return Merge(images, output, progress, user);
    } catch (const std::exception& e) {
      PdfSdk::WriteLog("MarrowKit::MergeImages: " + output + ": " + e.what());
      return PdfSdk::StatusCode::Failed;
    }
  }

 private:
  static int Merge(const std::vector<std::string>& files, const std::string& output,
                   MergeProgress progress, void* user) {
    if (files.empty()) {
      PdfSdk::WriteLog("MarrowKit::MergeImages: no images");
      return PdfSdk::StatusCode::Failed;
    }
    // Progress is reported after each file as 1..total; a multi-page TIFF still counts as one
    // file.
    const int total = static_cast<int>(files.size());
    std::vector<PdfImage> images;
    for (int i = 0; i < total; ++i) {
      try {
        for (PdfImage& image : LoadImageFile(files[i])) images.push_back(std::move(image));
      } catch (const std::exception& e) {
        // One unreadable image fails the whole merge: a PDF silently missing
        // a page is worse than none.
        PdfSdk::WriteLog("MarrowKit::MergeImages: " + files[i] + ": " + e.what());
        return PdfSdk::StatusCode::Failed;
      }
      if (progress != nullptr) progress(i + 1, total, user);
    }
    PdfSdk::OutputFile out(output);
    // A nonzero status from creating the output is returned as the merge's result.
    if (out.Status() != 0) {
      PdfSdk::WriteLog("MarrowKit::MergeImages: cannot create an output file beside " + output);
      return out.Status();
    }
    WriteImagePdf(images, out.Stream());
    // Commit finishes the output file, and its status becomes the result of MergeImages.
    const int status = out.Commit();
    if (status != 0) PdfSdk::WriteLog("MarrowKit::MergeImages: cannot write " + output);
    return status;
  }
};

}  // namespace
}  // namespace marrowkit

extern "C" {

// new may throw std::bad_alloc; the catch keeps it from crossing the C boundary and reports
// failure as nullptr.
marrowkit::IToolKit* CreateToolKit() {
  try {
    return new marrowkit::ToolKit;
  } catch (...) {
    return nullptr;
  }
}

// The deletion goes through the concrete type, so kit must come from CreateToolKit.
void DestoryToolKit(marrowkit::IToolKit* kit) { delete static_cast<marrowkit::ToolKit*>(kit); }

}  // extern "C"
