// The server's archival converters, built by the factory from the job's
// options and run on real files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "OoxmlPackage.h"
#include "PdfFixtures.h"
#include "RecordedReport.h"
#include "ScanFixtures.h"
#include "TestDir.h"
#include "converters/CreateConvertor.h"

namespace fs = std::filesystem;
using testsupport::RecordedReport;
using testsupport::TestDir;

namespace {

// Runs one item of options' docType on source into out; its result code.
int ConvertItem(RecordedReport& report, const ConversionOptions& options, const std::string& source,
                const std::string& out) {
  std::shared_ptr<CCovertor> convertor = CreateConvertor(options, &report);
  if (!convertor) return -1;
  ConversionItem item;
  item.id = ConversionItem::NewId() + source;
  item.filePath = source;
  fs::create_directories(out);
  convertor->Convert(item, out);
  return report.results.at(item.id);
}

std::vector<std::string> TempLeftovers() {
  const char* tmp = std::getenv("TMPDIR");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp != nullptr && *tmp ? tmp : "/tmp"))
    if (e.path().filename().string().rfind("texavo-pdf-", 0) == 0) names.push_back(e.path());
  return names;
}

TEST(ServerArchive, PdfAGoesBesideTheSourceAndNeverReplacesAFile) {
  TestDir dir;
  testsupport::WriteTextPdf(dir / "minutes.v2.pdf", 2);
  RecordedReport report;
  ConversionOptions options;
  options.docType = 9;
  const int first = ConvertItem(report, options, dir / "minutes.v2.pdf", dir / "out");
  EXPECT_TRUE(first == 0 || first == 20) << first;
  EXPECT_TRUE(fs::exists(dir / "minutes.v2-2B.pdf"));
  EXPECT_TRUE(dir.List("out").empty());
  const std::string made = testsupport::ReadAll(dir / "minutes.v2-2B.pdf");

  EXPECT_EQ(ConvertItem(report, options, dir / "minutes.v2.pdf", dir / "out"), 2);
  EXPECT_EQ(testsupport::ReadAll(dir / "minutes.v2-2B.pdf"), made);
  EXPECT_TRUE(TempLeftovers().empty());

  // A source name without an extension cannot be named.
  fs::copy_file(dir / "minutes.v2.pdf", dir / "noext");
  fs::remove(dir / "minutes.v2-2B.pdf");
  EXPECT_EQ(ConvertItem(report, options, dir / "noext", dir / "out"), 2);
  EXPECT_TRUE(TempLeftovers().empty());
}

// docType 10 writes the tagged copy beside the source, whatever the
// output folder, and never over the source.
TEST(ServerArchive, TaggedPdfGoesBesideTheSource) {
  TestDir dir;
  testsupport::WriteTextPdf(dir / "minutes.pdf", 2);
  RecordedReport report;
  ConversionOptions options;
  options.docType = 10;
  EXPECT_EQ(ConvertItem(report, options, dir / "minutes.pdf", dir / "out"), 0);
  EXPECT_TRUE(dir.List("out").empty());
  const std::string made = testsupport::ReadAll(dir / "minutes-tagged.pdf");
  EXPECT_NE(made.find("/StructTreeRoot"), std::string::npos);
}

// "bOCR" asks for every page: the picture's words come out although the
// page has text of its own.
TEST(ServerArchive, OcrFlagRecognisesPagesThatHaveText) {
  TestDir dir;
  ocrtest::WriteTextPage(dir / "text.pdf", ocrtest::kEnglishLines, "F3", 12);
  ocrtest::WriteScan(dir / "text.pdf", dir / "mixed.pdf", 300, "Filed under reference seven");
  RecordedReport report;
  ConversionOptions options;
  options.docType = 1;
  options.bOCR = true;
  options.ocrLang = "en";
  ASSERT_EQ(ConvertItem(report, options, dir / "mixed.pdf", dir / "out"), 0);
  const std::string body = testsupport::ReadZip(dir / "out/mixed.docx").at("word/document.xml");
  EXPECT_NE(body.find("lighthouse"), std::string::npos);
}

}  // namespace
