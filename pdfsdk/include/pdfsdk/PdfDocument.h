#pragma once
// A PDF document. Every failure throws std::runtime_error whose text contains
// kPasswordProtectedText for a missing or wrong password, and both
// kCannotBeOpenedText and kBadDataOpeningText for a file that is not a PDF or
// cannot be repaired. An object is used on the thread that opened it.
#include <cstddef>
#include <memory>
#include <string>

namespace PdfSdk::Pdf {

// Parts of the open failures' texts, which callers classify failures by.
inline constexpr char kPasswordProtectedText[] = "password protected";
inline constexpr char kCannotBeOpenedText[] = "cannot be opened";
inline constexpr char kBadDataOpeningText[] = "BadDataOpeningFile";

// Permission flags of an encrypted document (all allowed when unencrypted or
// opened with the owner password).
struct Permissions {
  bool print = true;
  bool copy = true;
  bool edit = true;
  bool annotate = true;
};

class PdfPages {
 public:
  explicit PdfPages(std::size_t count) : count_(count) {}
  std::size_t size() const { return count_; }

 private:
  std::size_t count_;
};

class PdfDocument {
 public:
  explicit PdfDocument(const std::string& path);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Opens with a user or owner password ("" for none).
  void Open(const std::string& password = {});
  PdfPages GetPages() const;
  Permissions GetPermissions() const;
  bool OpenedAsOwner() const;
  bool IsEncrypted() const;
  void Close();

  struct Impl;

 private:
  friend class LentDocument;
  std::string path_;
  std::unique_ptr<Impl> impl_;
};

// While it lives, the first conversion on this thread of the document's path
// with this password takes the open document over instead of opening the
// file again; the document is closed from then on. One per thread at a time;
// the document stays open, and alive, while the loan lives.
class LentDocument {
 public:
  LentDocument(PdfDocument& document, std::string password);
  ~LentDocument();
  LentDocument(const LentDocument&) = delete;
  LentDocument& operator=(const LentDocument&) = delete;
};

}  // namespace PdfSdk::Pdf
