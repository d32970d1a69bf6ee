#pragma once
// The steps the PDF-to-PDF converters share: a private temporary folder, and
// a decrypted working copy of the source that carries the text layers of
// recognised pages.
#include <string>
#include <vector>

#include "Context.h"

namespace PdfSdk::Ocr {
class RecognizedPages;
}

namespace PdfSdk::PdfA {

// A new folder under $TMPDIR, removed with its files (not sub-folders) at
// the end of its life unless released.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  bool Made() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

// A CIDFont the document uses without embedding it: the interpreter needs a
// substitute whose glyphs it reaches through the font's character
// collection.
struct MissingCidFont {
  std::string name;      // BaseFont
  std::string ordering;  // "GB1", "CNS1", "Japan1", "Korea1"
  int supplement = 0;
};
std::vector<MissingCidFont> FindMissingCidFonts(detail::FzDocument& document);

// Writes document, decrypted, with text layers for recognized pages (may be
// null), to path. 0 or a status (logged).
int WriteWorkingCopy(detail::FzDocument& document, const Ocr::RecognizedPages* recognized,
                     const std::string& path);

}  // namespace PdfSdk::PdfA
