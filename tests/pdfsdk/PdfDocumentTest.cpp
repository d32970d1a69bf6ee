/*
 * Tests how PdfDocument opens files: unreadable files, user versus owner passwords and the
 * permissions each grants, closing, and repair of a broken cross-reference table.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "PdfFixtures.h"
#include "TestDir.h"
#include "pdfsdk/PdfDocument.h"

namespace {

using PdfSdk::Pdf::PdfDocument;

// Runs the open and the page listing and returns the runtime_error message, or an empty string if
// both succeed, so tests can match on the message text.
std::string OpenError(const std::string& path, const std::string& password) {
  try {
    PdfDocument document(path);
    document.Open(password);
    document.GetPages();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return {};
}

TEST(PdfDocument, UnreadableFilesNameTheProblem) {
  testsupport::TestDir dir;
  testsupport::WriteAll(dir / "empty.pdf", "");
  testsupport::WriteAll(dir / "text.pdf", "just some words, no PDF here\n");
  testsupport::WriteAll(dir / "header-only.pdf", "%PDF-1.7\n");
  // A missing file, an empty file, a non-PDF file and a header-only file all give the same "cannot
  // be opened" message with BadDataOpeningFile, and never the password message.
  for (const std::string name : {"missing.pdf", "empty.pdf", "text.pdf", "header-only.pdf"}) {
    SCOPED_TRACE(name);
    const std::string error = OpenError(dir / name, "");
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    EXPECT_NE(error.find("BadDataOpeningFile"), std::string::npos) << error;
    EXPECT_EQ(error.find("password protected"), std::string::npos) << error;
  }
}

TEST(PdfDocument, PasswordsDecideAccessAndPermissions) {
  testsupport::TestDir dir;
  testsupport::WriteTextPdf(dir / "plain.pdf", 3);
  testsupport::Encrypt(dir / "plain.pdf", dir / "locked.pdf", "user", "owner", false);

  // Passwords are case-sensitive: "USER" fails just as an empty or wrong password does.
  for (const std::string wrong : {"", "wrong", "USER"}) {
    SCOPED_TRACE("password \"" + wrong + "\"");
    const std::string error = OpenError(dir / "locked.pdf", wrong);
    EXPECT_NE(error.find("password protected"), std::string::npos) << error;
  }

  struct Access {
    std::string password;
    bool owner;
  };
  // Both passwords open all pages; they differ only in owner status and in copy permission.
  for (const Access& a : {Access{"user", false}, Access{"owner", true}}) {
    SCOPED_TRACE(a.password);
    PdfDocument document(dir / "locked.pdf");
    document.Open(a.password);
    EXPECT_EQ(document.GetPages().size(), 3u);
    EXPECT_TRUE(document.IsEncrypted());
    EXPECT_EQ(document.OpenedAsOwner(), a.owner);
    // The document forbids copying; only the owner password lifts that.
    EXPECT_EQ(document.GetPermissions().copy, a.owner);
    EXPECT_TRUE(document.GetPermissions().print);
  }

  PdfDocument plain(dir / "plain.pdf");
  plain.Open("");
  EXPECT_FALSE(plain.IsEncrypted());
  // An unencrypted file counts as opened by its owner, so copying is allowed.
  EXPECT_TRUE(plain.OpenedAsOwner());
  EXPECT_TRUE(plain.GetPermissions().copy);
  plain.Close();
  // After Close, listing the pages throws.
  EXPECT_THROW(plain.GetPages(), std::runtime_error);
}

TEST(PdfDocument, BrokenCrossReferenceIsRepaired) {
  testsupport::TestDir dir;
  testsupport::WriteTextPdf(dir / "good.pdf", 4);
  testsupport::BreakXref(dir / "good.pdf", dir / "broken.pdf");
  PdfDocument document(dir / "broken.pdf");
  document.Open("");
  // All four pages are still found after BreakXref.
  EXPECT_EQ(document.GetPages().size(), 4u);
}

}  // namespace
