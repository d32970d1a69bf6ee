/*
 * Writes the copy of the source that the interpreter reads, and provides temporary folders.
 * WriteWorkingCopy saves the MuPDF document unencrypted and compressed, adding text layers when
 * recognition found text. A text layer font that cannot be read gives a copy without text.
 * FindMissingCidFonts lists CID fonts that have no embedded program. TempFolder makes a uniquely
 * named folder under TMPDIR or /tmp and removes it on destruction.
 */
#include "pdfa/WorkingCopy.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "ocr/PageRecognition.h"
#include "pdfa/TextLayer.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"

namespace PdfSdk::PdfA {

TempFolder::TempFolder() {
  // An unset or empty TMPDIR falls back to /tmp, and mkdtemp replaces the XXXXXX. On failure path_
  // stays empty, so the destructor does nothing.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/texavo-pdf-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

// Entries directly inside the folder are unlinked, then the folder itself is removed.
TempFolder::~TempFolder() {
  if (path_.empty()) return;
  if (DIR* dir = ::opendir(path_.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((path_ + "/" + name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(path_.c_str());
}

namespace {

int SaveCopy(fz_context* ctx, pdf_document* doc, const Ocr::RecognizedPages* layers,
             const std::string& font, const std::string& path) {
  // The message is copied inside fz_catch so the log line can still use it after the catch block
  // ends.
  char reason[256] = "";
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    if (layers != nullptr) AddTextLayers(ctx, doc, *layers, font);
    pdf_write_options options = pdf_default_write_options;
    // Encryption is turned off because Inspect counts an encrypted file as not PDF/A-2B.
    options.do_encrypt = PDF_ENCRYPT_NONE;
    options.do_compress = 1;
    pdf_save_document(ctx, doc, path.c_str(), &options);
  }
  fz_catch(ctx) {
    failed = 1;
    fz_strlcpy(reason, fz_caught_message(ctx), sizeof reason);
  }
  if (failed) {
    WriteLog(std::string("WriteWorkingCopy: cannot write a working copy: ") + reason);
    return StatusCode::Failed;
  }
  return StatusCode::Success;
}

}  // namespace

namespace {

// A MuPDF error on any object ends the scan; FindMissingCidFonts logs it and returns the fonts
// found so far.
void CollectMissingCidFonts(fz_context* ctx, pdf_document* doc, std::vector<MissingCidFont>& out) {
  const int count = pdf_xref_len(ctx, doc);
  for (int num = 1; num < count; ++num) {
    pdf_obj* obj = pdf_load_object(ctx, doc, num);
    pdf_obj* descriptor = pdf_dict_get(ctx, obj, PDF_NAME(FontDescriptor));
    pdf_obj* subtype = pdf_dict_get(ctx, obj, PDF_NAME(Subtype));
    const bool cid = pdf_name_eq(ctx, subtype, PDF_NAME(CIDFontType0)) ||
                     pdf_name_eq(ctx, subtype, PDF_NAME(CIDFontType2));
    // A CID font counts as missing when its descriptor holds none of FontFile, FontFile2 or
    // FontFile3. Its name, ordering and supplement are kept for the notice.
    if (cid && !pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile)) &&
        !pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)) &&
        !pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3))) {
      pdf_obj* info = pdf_dict_get(ctx, obj, PDF_NAME(CIDSystemInfo));
      MissingCidFont font;
      font.name = pdf_to_name(ctx, pdf_dict_get(ctx, obj, PDF_NAME(BaseFont)));
      font.ordering = pdf_to_str_buf(ctx, pdf_dict_get(ctx, info, PDF_NAME(Ordering)));
      font.supplement = pdf_to_int(ctx, pdf_dict_get(ctx, info, PDF_NAME(Supplement)));
      out.push_back(std::move(font));
    }
    pdf_drop_obj(ctx, obj);
  }
}

}  // namespace

std::vector<MissingCidFont> FindMissingCidFonts(detail::FzDocument& document) {
  std::vector<MissingCidFont> fonts;
  if (document.pdf() == nullptr) return fonts;
  fz_context* ctx = document.ctx();
  fz_try(ctx) { CollectMissingCidFonts(ctx, document.pdf(), fonts); }
  fz_catch(ctx) { WriteLog("FindMissingCidFonts: cannot read every font"); }
  return fonts;
}

int WriteWorkingCopy(detail::FzDocument& document, const Ocr::RecognizedPages* recognized,
                     const std::string& path) {
  pdf_document* doc = document.pdf();
  if (doc == nullptr) {
    WriteLog("WriteWorkingCopy: the source is not a PDF");
    return StatusCode::Failed;
  }
  // Without recognised pages, the copy is saved without text layers.
  if (recognized == nullptr || recognized->Empty())
    return SaveCopy(document.ctx(), doc, nullptr, {}, path);
  // Only a font that cannot be read falls back to a plain copy. A MuPDF failure while saving with
  // layers is returned as it is.
  try {
    return SaveCopy(document.ctx(), doc, recognized, TextLayerFont(), path);
  } catch (const std::exception& e) {
    WriteLog(std::string("WriteWorkingCopy: ") + e.what() + "; no text layer is added");
  }
  return SaveCopy(document.ctx(), doc, nullptr, {}, path);
}

}  // namespace PdfSdk::PdfA
