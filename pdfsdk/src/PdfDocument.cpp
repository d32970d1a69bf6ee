/*
 * Wraps an opened MuPDF document for queries on pages, permissions and encryption, and can lend
 * that open document to conversion code on the same thread. LentDocument records the path, the
 * password and the Impl in a thread-local slot for as long as it lives. TakeLentDocument moves the
 * document out only when both the path and the password match, and then clears the slot.
 */
#include "pdfsdk/PdfDocument.h"

#include <stdexcept>

#include "Context.h"

namespace PdfSdk::Pdf {

struct PdfDocument::Impl {
  std::unique_ptr<detail::FzDocument> document;
  Impl(const std::string& path, const std::string& password)
      : document(std::make_unique<detail::FzDocument>(path, password)) {}
};

namespace {

struct Loan {
  std::string path;
  std::string password;
  PdfDocument::Impl* impl = nullptr;
};
thread_local Loan t_loan;

}  // namespace

PdfDocument::PdfDocument(const std::string& path) : path_(path) {}

PdfDocument::~PdfDocument() = default;

void PdfDocument::Open(const std::string& password) {
  // The previous document is released before the new one opens; if opening throws, impl_ stays
  // empty.
  impl_.reset();
  impl_ = std::make_unique<Impl>(path_, password);
}

namespace {
const detail::FzDocument& Opened(const std::unique_ptr<PdfDocument::Impl>& impl) {
  if (!impl || !impl->document) throw std::runtime_error("PdfDocument: the document is not open");
  return *impl->document;
}
}  // namespace

PdfPages PdfDocument::GetPages() const {
  return PdfPages(static_cast<std::size_t>(Opened(impl_).PageCount()));
}

Permissions PdfDocument::GetPermissions() const {
  const auto& document = Opened(impl_);
  Permissions permissions;
  pdf_document* pdf = document.pdf();
  // The owner, or a document with no PDF layer, gets Permissions as default-constructed, and no
  // flags are checked.
  if (document.OpenedAsOwner() || pdf == nullptr) return permissions;
  fz_context* ctx = document.ctx();
  permissions.print = pdf_has_permission(ctx, pdf, FZ_PERMISSION_PRINT) != 0;
  permissions.copy = pdf_has_permission(ctx, pdf, FZ_PERMISSION_COPY) != 0;
  permissions.edit = pdf_has_permission(ctx, pdf, FZ_PERMISSION_EDIT) != 0;
  permissions.annotate = pdf_has_permission(ctx, pdf, FZ_PERMISSION_ANNOTATE) != 0;
  return permissions;
}

bool PdfDocument::OpenedAsOwner() const { return Opened(impl_).OpenedAsOwner(); }

bool PdfDocument::IsEncrypted() const {
  pdf_document* pdf = Opened(impl_).pdf();
  // A PDF counts as encrypted when MuPDF has set up a decryption state for it.
  return pdf != nullptr && pdf->crypt != nullptr;
}

void PdfDocument::Close() { impl_.reset(); }

LentDocument::LentDocument(PdfDocument& document, std::string password) {
  t_loan = {document.path_, std::move(password), document.impl_.get()};
}

LentDocument::~LentDocument() { t_loan = {}; }

}  // namespace PdfSdk::Pdf

namespace PdfSdk::detail {

std::unique_ptr<FzDocument> TakeLentDocument(const std::string& path, const std::string& password) {
  Pdf::Loan& loan = Pdf::t_loan;
  if (!loan.impl || loan.path != path || loan.password != password) return nullptr;
  // After the move, the lending PdfDocument's Impl holds no document.
  std::unique_ptr<FzDocument> document = std::move(loan.impl->document);
  loan = {};
  return document;
}

}  // namespace PdfSdk::detail
