/*
 * Tests text conversion: the text of each page is separated by form feeds, output is written
 * beside the source when no output folder is set, a document the host already opened can be taken
 * over, and overwrite modes, ConvertTo and a wrong password are exercised. SplitPages cuts the
 * output at form feeds so each page can be checked on its own.
 */
#include <gtest/gtest.h>

#include "PdfFixtures.h"
#include "Recording.h"
#include "TestDir.h"
#include "pdfsdk/Converters.h"
#include "pdfsdk/PdfDocument.h"

namespace {

using TextConverter = testsupport::Recording<PdfSdk::PdfToTextConverterBase>;

// Text with n form feeds gives n+1 pieces; empty text gives a single empty page.
std::vector<std::string> SplitPages(const std::string& text) {
  std::vector<std::string> pages(1);
  for (char c : text) {
    if (c == '\f')
      pages.emplace_back();
    else
      pages.back() += c;
  }
  return pages;
}

TEST(TextConverter, OnePageOfTextPerFormFeed) {
  testsupport::TestDir dir;
  testsupport::WriteTextPdf(dir / "doc.pdf", 3);
  testsupport::BreakXref(dir / "doc.pdf", dir / "repaired.pdf");
  // The copy with a broken cross-reference table must give the same pages as the intact file.
  for (const std::string source : {"doc", "repaired"}) {
    SCOPED_TRACE(source);
    TextConverter converter;
    converter.AddSourceFile(dir / (source + ".pdf"));
    converter.Convert();  // no output directory: beside the source
    ASSERT_EQ(converter.Status(), 0);
    ASSERT_EQ(converter.Result().GetPaths(), std::vector<std::string>{dir / (source + ".txt")});
    const auto pages = SplitPages(testsupport::ReadAll(dir / (source + ".txt")));
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i)
      EXPECT_NE(pages[i].find("Page " + std::to_string(i + 1) + " quick brown fox"),
                std::string::npos)
          << pages[i];
    EXPECT_EQ(converter.events.back().Progress, 3);
  }
}

// A host that opened the document to count its pages lends it to the
// conversion: the file is read once, so the conversion succeeds even though
// the file is gone by then, and the document is closed afterwards.
TEST(TextConverter, TakesOverALentDocument) {
  testsupport::TestDir dir;
  testsupport::WriteTextPdf(dir / "doc.pdf", 2);
  PdfSdk::Pdf::PdfDocument document(dir / "doc.pdf");
  document.Open();
  ASSERT_EQ(document.GetPages().size(), 2u);
  // The file is deleted after opening, so only the lent document can supply the content.
  ASSERT_EQ(::unlink((dir / "doc.pdf").c_str()), 0);
  {
    // The conversion must run while the loan is alive; once this scope ends, the document is
    // closed.
    const PdfSdk::Pdf::LentDocument lent(document, "");
    TextConverter converter;
    converter.AddSourceFile(dir / "doc.pdf");
    converter.Convert();
    ASSERT_EQ(converter.Status(), 0);
    EXPECT_NE(testsupport::ReadAll(dir / "doc.txt").find("Page 2 quick brown fox"),
              std::string::npos);
  }
  EXPECT_THROW(document.GetPages(), std::runtime_error);
  TextConverter without;
  without.AddSourceFile(dir / "doc.pdf");
  without.Convert();
  // With the loan over and the file gone, the conversion fails.
  EXPECT_NE(without.Status(), 0);
}

TEST(TextConverter, OverwriteModeAndConvertTo) {
  testsupport::TestDir dir;
  testsupport::WriteTextPdf(dir / "doc.pdf", 1);
  testsupport::WriteAll(dir / "doc.txt", "keep me");

  TextConverter keep;
  keep.AddSourceFile(dir / "doc.pdf");
  keep.SetOverwriteMode(0);
  keep.Convert();
  ASSERT_EQ(keep.Status(), 0);
  // Mode 0 leaves the existing doc.txt alone and writes to the next free numbered name.
  EXPECT_EQ(keep.Result().GetPaths(), std::vector<std::string>{dir / "doc (2).txt"});
  EXPECT_EQ(testsupport::ReadAll(dir / "doc.txt"), "keep me");

  TextConverter refuse;
  refuse.AddSourceFile(dir / "doc.pdf");
  // With false, an existing target is left untouched and status 2 is returned.
  EXPECT_EQ(refuse.ConvertTo(dir / "doc.txt", false), 2);
  EXPECT_EQ(testsupport::ReadAll(dir / "doc.txt"), "keep me");

  TextConverter replace;
  replace.AddSourceFile(dir / "doc.pdf");
  replace.SetOverwriteMode(1);
  replace.Convert();
  ASSERT_EQ(replace.Status(), 0);
  // Mode 1 replaces the existing file's contents.
  EXPECT_NE(testsupport::ReadAll(dir / "doc.txt").find("Page 1"), std::string::npos);

  TextConverter to;
  to.AddSourceFile(dir / "doc.pdf");
  // The missing subfolder is created, and the exact name is used.
  EXPECT_EQ(to.ConvertTo(dir / "sub/exact.txt", false), 0);
  EXPECT_NE(testsupport::ReadAll(dir / "sub/exact.txt").find("Page 1"), std::string::npos);
}

TEST(TextConverter, WrongPasswordFailsWithALogLine) {
  testsupport::TestDir dir;
  testsupport::WriteTextPdf(dir / "doc.pdf", 1);
  testsupport::Encrypt(dir / "doc.pdf", dir / "locked.pdf", "u", "o", true);
  testsupport::LogCapture log;
  TextConverter converter;
  converter.AddSourceFile(dir / "locked.pdf");
  converter.SetPassword("nope");
  converter.Convert();
  EXPECT_EQ(converter.Status(), 2);
  // A failed run leaves no text file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "locked.txt"));
  EXPECT_TRUE(log.Contains("password protected"));
}

}  // namespace
