#pragma once
// MuPDF plumbing shared inside the SDK (not installed; not part of the
// interface). One fz_context per thread, cloned from a base context that was
// created with locks.
extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}
#include <memory>
#include <string>

namespace PdfSdk::detail {

// The calling thread's context; created on first use, dropped at thread exit.
fz_context* ThreadContext();

// Strips a subset prefix ("ABCDEF+Name" -> "Name").
std::string StripSubsetPrefix(const char* fontName);

// An open document of the calling thread's context. Throws std::runtime_error
// with the texts PdfDocument documents.
class FzDocument {
 public:
  FzDocument(const std::string& path, const std::string& password);
  ~FzDocument();
  FzDocument(const FzDocument&) = delete;
  FzDocument& operator=(const FzDocument&) = delete;

  fz_context* ctx() const { return ctx_; }
  fz_document* doc() const { return doc_; }
  pdf_document* pdf() const;  // null for non-PDF documents
  int PageCount() const;
  bool OpenedAsOwner() const { return owner_; }
  // True when MuPDF had to rebuild a broken cross-reference table.
  bool WasRepaired() const;

 private:
  fz_context* ctx_;
  fz_document* doc_ = nullptr;
  bool owner_ = false;
};

// The document a LentDocument on this thread holds open for path and
// password, taken over by the caller; null when there is none.
std::unique_ptr<FzDocument> TakeLentDocument(const std::string& path, const std::string& password);

}  // namespace PdfSdk::detail
