// PDF/A-2B output: what an archive's validator looks for, that the file
// opens in other readers, and the text layer of scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "PdfFixtures.h"
#include "Recording.h"
#include "ScanFixtures.h"
#include "TestDir.h"
#include "ocr/TextRecovery.h"
#include "pdfa/Conformance.h"
#include "pdfsdk/PdfConverters.h"
#include "pdfsdk/Status.h"

using namespace PdfSdk;
using ocrtest::Quote;
using ocrtest::Shell;
using testsupport::Recording;
using testsupport::TestDir;

namespace {

// Fonts that pdffonts lists with "no" in its "emb" column.
int FontsNotEmbedded(const std::string& pdf) {
  std::istringstream lines(Shell("pdffonts " + Quote(pdf)).second);
  std::string line;
  int count = 0;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2) continue;  // heading and rule
    std::istringstream words(line);
    std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
    // ... emb sub uni object gen
    if (columns.size() >= 5 && columns[columns.size() - 5] != "yes") ++count;
  }
  return count;
}

// What an independent reader (pdfa_facts.py) finds in pdf; empty when it
// fails to read it.
std::string Facts(const std::string& pdf) {
  const auto [code, out] = Shell("/usr/bin/python3 " + Quote(PDFA_FACTS_SCRIPT) + " " + Quote(pdf));
  return code == 0 ? out : "";
}

// The PDF/A-2B essentials as an independent reader sees them.
void ExpectPdfA2B(const std::string& pdf) {
  const std::string facts = Facts(pdf);
  EXPECT_NE(facts.find("identification 2B\n"), std::string::npos) << facts;
  EXPECT_NE(facts.find("intent GTS_PDFA1 3\n"), std::string::npos) << facts;
  EXPECT_NE(facts.find("encrypted no\n"), std::string::npos) << facts;
  EXPECT_NE(facts.find(" 0\nencrypted"), std::string::npos) << "a font is not embedded: " << facts;
  const PdfA::Conformance found = PdfA::Inspect(pdf);
  EXPECT_TRUE(found.IsPdfA2B()) << found.Describe();
}

// A page with the kinds of content PDF/A cares about: fonts that are not
// embedded (Helvetica, Times, a CJK font), an image with a soft mask.
void WriteMixedDocument(const std::string& path) {
  testsupport::PdfBuilder pdf;
  testsupport::TestImage image = testsupport::Pattern(40, 30, 3, 7);
  image.alpha = testsupport::AlphaRamp(40, 30);
  const int index = pdf.AddImage(image);
  pdf.AddPage()
      .Text(testsupport::kHelveticaBold, 18, 72, 72, "Quarterly Archive Report")
      .Text(testsupport::kTimes, 11, 72, 110, "Records kept for the harbour authority")
      .Text(testsupport::kCjk, 12, 72, 140, "海港档案")
      .Image(index, 72, 180, 160, 120);
  pdf.AddPage().Text(testsupport::kHelvetica, 11, 72, 72, "Second page of the report");
  pdf.Save(path);
}

std::string ConvertToPdfA(Recording<PdfToPdfAConverterBase>& pdfa, const std::string& source) {
  pdfa.AddSourceFile(source);
  pdfa.Convert();
  const int status = pdfa.Status();
  EXPECT_TRUE(status == StatusCode::Success || status == StatusCode::PdfAWarnings) << status;
  return pdfa.Result().GetPaths().empty() ? "" : pdfa.Result().GetPaths().front();
}

TEST(PdfATest, ResultIsPdfA2BAndOpensElsewhere) {
  TestDir dir;
  WriteMixedDocument(dir / "report.pdf");
  Recording<PdfToPdfAConverterBase> pdfa;
  const std::string out = ConvertToPdfA(pdfa, dir / "report.pdf");
  ASSERT_FALSE(out.empty());
  // Without an output folder the result waits elsewhere; the source's
  // folder is untouched.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"report.pdf"});

  ExpectPdfA2B(out);
  EXPECT_EQ(Shell("qpdf --check " + Quote(out)).first, 0);
  const auto [mutool, text] = Shell("mutool draw -F txt " + Quote(out));
  EXPECT_EQ(mutool, 0) << text;
  EXPECT_NE(text.find("Quarterly Archive Report"), std::string::npos) << text;
  EXPECT_NE(text.find("Second page"), std::string::npos) << text;
  EXPECT_EQ(FontsNotEmbedded(out), 0) << Shell("pdffonts " + Quote(out)).second;
  // The CJK font the source leaves out is substituted, and the user told.
  EXPECT_EQ(pdfa.Status(), StatusCode::PdfAWarnings);
  EXPECT_TRUE(std::any_of(pdfa.warnings.begin(), pdfa.warnings.end(), [](const std::string& w) {
    return w.find("STSong-Light") != std::string::npos;
  }));

  // Checking alone: the result passes, the source does not.
  Recording<PdfToPdfAConverterBase> check;
  check.SetValidateOnly(true);
  check.AddSourceFile(out);
  check.AddSourceFile(dir / "report.pdf");
  check.Convert();
  EXPECT_EQ(check.GetResults().at(0).Status(), StatusCode::Success);
  EXPECT_EQ(check.GetResults().at(1).Status(), StatusCode::Failed);
  std::filesystem::remove_all(std::filesystem::path(out).parent_path());
}

TEST(PdfATest, EncryptedSourceGivesAnOpenArchiveCopy) {
  TestDir dir;
  testsupport::WriteTextPdf(dir / "plain.pdf", 1);
  testsupport::Encrypt(dir / "plain.pdf", dir / "locked.pdf", "user", "owner", true);
  Recording<PdfToPdfAConverterBase> pdfa;
  pdfa.SetPassword("user");
  pdfa.SetOutputDirectory(dir / "out");
  const std::string out = ConvertToPdfA(pdfa, dir / "locked.pdf");
  EXPECT_EQ(out, dir / "out/locked.pdf");
  ExpectPdfA2B(out);
}

TEST(PdfATest, ScanGetsAnInvisibleTextLayerWhenAsked) {
  TestDir dir;
  ocrtest::WriteTextPage(dir / "text.pdf", ocrtest::kEnglishLines, "F3", 12);
  ocrtest::WriteScan(dir / "text.pdf", dir / "scan.pdf");
  for (const int type : {Ocr::kRecoverAutomatic, Ocr::kRecoverNever}) {
    Recording<PdfToPdfAConverterBase> pdfa;
    pdfa.SetOcrType(type);
    pdfa.SetOutputDirectory(dir / std::to_string(type));
    const std::string out = ConvertToPdfA(pdfa, dir / "scan.pdf");
    ASSERT_FALSE(out.empty());
    ExpectPdfA2B(out);
    const std::string text = Shell("pdftotext " + Quote(out) + " -").second;
    if (type == Ocr::kRecoverNever) {
      EXPECT_EQ(ocrtest::Words(text).size(), 0u) << text;
    } else {
      const double f1 = ocrtest::WordF1(ocrtest::Words(ocrtest::JoinLines(ocrtest::kEnglishLines)),
                                        ocrtest::Words(text));
      EXPECT_GE(f1, 0.95) << text;
      // The layer's font draws nothing: the page looks as scanned.
      EXPECT_NE(Shell("pdffonts " + Quote(out)).second.find("GlyphLessFont"), std::string::npos);
    }
  }
}

}  // namespace
