/*
 * Gives each thread its own MuPDF context, cloned from one process-wide base context that was
 * created with a set of mutexes, and sends MuPDF's warnings and errors to the SDK log. FzDocument
 * opens a PDF through the calling thread's context, checks the password and turns failures into
 * std::runtime_error texts that callers classify by the constants of PdfDocument.h. The document
 * is later dropped with the same context it was opened with.
 */
#include "Context.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "pdfsdk/Log.h"
#include "pdfsdk/PdfDocument.h"

namespace PdfSdk::detail {
namespace {

struct Locks {
  // One mutex per MuPDF lock number; MuPDF passes that number to LockMutex and UnlockMutex, so the
  // array covers 0 to FZ_LOCK_MAX - 1.
  std::mutex mutexes[FZ_LOCK_MAX];
};

void LockMutex(void* user, int lock) { static_cast<Locks*>(user)->mutexes[lock].lock(); }
void UnlockMutex(void* user, int lock) { static_cast<Locks*>(user)->mutexes[lock].unlock(); }

void OnWarning(void*, const char* message) { WriteLog(std::string("MuPDF warning: ") + message); }
void OnError(void*, const char* message) { WriteLog(std::string("MuPDF error: ") + message); }

void RouteMessages(fz_context* ctx) {
  fz_set_warning_callback(ctx, OnWarning, nullptr);
  fz_set_error_callback(ctx, OnError, nullptr);
}

// The base context is never dropped: clones of threads that outlive static
// destruction (detached workers) still point into it.
fz_context* BaseContext() {
  // The lambda runs once, on the first call from any thread; the Locks object is never freed, like
  // the base context that uses it. A null result is kept, so a failed creation throws on every
  // later call without another attempt.
  static fz_context* base = [] {
    auto* locks = new Locks;
    // Static so the lock table outlives the lambda.
    static fz_locks_context lockContext{locks, LockMutex, UnlockMutex};
    fz_context* ctx = fz_new_context(nullptr, &lockContext, FZ_STORE_DEFAULT);
    if (ctx != nullptr) RouteMessages(ctx);
    return ctx;
  }();
  if (base == nullptr) throw std::runtime_error("cannot create the MuPDF context");
  return base;
}

struct ThreadSlot {
  fz_context* ctx = nullptr;
  ~ThreadSlot() {
    if (ctx != nullptr) fz_drop_context(ctx);
  }
};

// Each thread's clone is dropped by ThreadSlot's destructor when that thread exits.
thread_local ThreadSlot t_slot;

// The text holds both kBadDataOpeningText and kCannotBeOpenedText, which callers search for.
[[noreturn]] void ThrowCannotOpen(const std::string& path, const char* reason) {
  throw std::runtime_error(std::string(Pdf::kBadDataOpeningText) + ": the file " +
                           Pdf::kCannotBeOpenedText + ": " + path + " (" + reason + ")");
}

}  // namespace

fz_context* ThreadContext() {
  if (t_slot.ctx == nullptr) {
    t_slot.ctx = fz_clone_context(BaseContext());
    if (t_slot.ctx == nullptr) throw std::runtime_error("cannot clone the MuPDF context");
    // The clone gets its own routing, so its messages reach the log as well.
    RouteMessages(t_slot.ctx);
  }
  return t_slot.ctx;
}

std::string StripSubsetPrefix(const char* fontName) {
  if (fontName == nullptr) return {};
  int n = 0;
  while (n < 6 && std::isupper(static_cast<unsigned char>(fontName[n]))) ++n;
  if (n == 6 && fontName[6] == '+') return fontName + 7;
  return fontName;
}

FzDocument::FzDocument(const std::string& path, const std::string& password)
    : ctx_(ThreadContext()) {
  const char* cpath = path.c_str();
  const char* cpassword = password.c_str();
  pdf_document* pdf = nullptr;
  int level = 0;
  int needsPassword = 0;
  int encrypted = 0;
  char reason[256] = "";
  // fz_var keeps these values valid after fz_catch's jump back.
  fz_var(pdf);
  fz_var(level);
  fz_var(needsPassword);
  fz_var(encrypted);
  fz_try(ctx_) {
    pdf = pdf_open_document(ctx_, cpath);
    encrypted = pdf->crypt != nullptr;
    needsPassword = pdf_needs_password(ctx_, pdf);
    // Authenticate even when the empty user password opened the file: the
    // owner password is what lifts the permission flags.
    if (encrypted && (needsPassword || cpassword[0] != '\0'))
      level = pdf_authenticate_password(ctx_, pdf, cpassword);
  }
  // A failure at any step drops whatever was opened and keeps MuPDF's message for ThrowCannotOpen.
  fz_catch(ctx_) {
    fz_strlcpy(reason, fz_caught_message(ctx_), sizeof reason);
    fz_drop_document(ctx_, pdf ? &pdf->super : nullptr);
    pdf = nullptr;
  }
  if (pdf == nullptr) ThrowCannotOpen(path, reason);
  doc_ = &pdf->super;
  // A wrong password fails only when one is needed: for a file that opens with the empty user
  // password, a wrong owner password leaves level 0 and the file opens without owner rights.
  if (needsPassword && level == 0) {
    fz_drop_document(ctx_, doc_);
    doc_ = nullptr;
    throw std::runtime_error(std::string("The document is ") + Pdf::kPasswordProtectedText +
                             ": the password is missing or wrong: " + path);
  }
  // MuPDF reports the owner level as bit 4; it does not lift the document's
  // permission flags by itself, so the level is kept here.
  owner_ = !encrypted || (level & 4) != 0;
}

FzDocument::~FzDocument() {
  if (doc_ != nullptr) fz_drop_document(ctx_, doc_);
}

// pdf_specifics gives null when the document is not a PDF.
pdf_document* FzDocument::pdf() const { return pdf_specifics(ctx_, doc_); }

bool FzDocument::WasRepaired() const {
  pdf_document* p = pdf();
  return p != nullptr && pdf_was_repaired(ctx_, p);
}

int FzDocument::PageCount() const {
  int count = -1;
  char reason[256] = "";
  fz_var(count);
  // fz_count_pages may throw; count then stays -1 and becomes an exception carrying MuPDF's
  // message.
  fz_try(ctx_) { count = fz_count_pages(ctx_, doc_); }
  fz_catch(ctx_) { fz_strlcpy(reason, fz_caught_message(ctx_), sizeof reason); }
  if (count < 0) throw std::runtime_error(std::string("cannot count the pages: ") + reason);
  return count;
}

}  // namespace PdfSdk::detail
