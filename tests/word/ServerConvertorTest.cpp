// The server's document converters (word processing, HTML, presentation), built by the factory
// from the job's options and run on a real file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Fixtures.h"
#include "OoxmlPackage.h"
#include "RecordedReport.h"
#include "converters/CreateConvertor.h"

namespace fs = std::filesystem;
using testsupport::RecordedReport;

namespace {

class ServerConvertor : public ::testing::Test {
 protected:
  // Each test gets a fresh directory from mkdtemp, which fills in the XXXXXX in place, and a
  // two-page memo.pdf to convert.
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/word-server-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    wordtest::WriteTextDocument(dir_ + "/memo.pdf", 2);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs one item of docType (and recMode) into dir_/out; its result code.
  int Run(int docType, int recMode = -1) {
    ConversionOptions options;
    options.docType = docType;
    options.recMode = recMode;
    std::shared_ptr<CCovertor> convertor = CreateConvertor(options, &report_);
    // Returns -1 when the factory gives no convertor for these options.
    if (!convertor) return -1;
    ConversionItem item;
    // Each run gets a new id, so results in the shared report never overwrite one another; at()
    // throws, failing the test, when the convertor recorded nothing for it.
    item.id = std::to_string(++runs_);
    item.filePath = dir_ + "/memo.pdf";
    // The output folder persists across runs, so a later run sees the files of earlier ones.
    fs::create_directories(dir_ + "/out");
    convertor->Convert(item, dir_ + "/out");
    return report_.results.at(item.id);
  }
  std::string Read(const std::string& name) {
    std::ifstream f(dir_ + "/out/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  std::string dir_;
  RecordedReport report_;
  int runs_ = 0;
};

TEST_F(ServerConvertor, DocTypesGiveTheirFormats) {
  // Each docType must write its own format, told by the file's first bytes; docx and pptx are zip
  // packages starting with PK.
  struct Case {
    int docType;
    const char* file;
    const char* starts;
  } cases[] = {{0, "memo.rtf", "{\\rtf1"},
               {1, "memo.docx", "PK"},
               {3, "memo.html", "<!DOCTYPE html>"},
               {8, "memo.pptx", "PK"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.docType), 0) << c.docType;
    EXPECT_EQ(Read(c.file).rfind(c.starts, 0), 0u) << c.file;
  }
}

TEST_F(ServerConvertor, WordKeepsExistingFilesAndHonoursTheReconstructionMode) {
  ASSERT_EQ(Run(1), 0);
  ASSERT_EQ(Run(1, 1), 0);  // exact: a second file beside the first
  const auto first = testsupport::ReadZip(dir_ + "/out/memo.docx").at("word/document.xml");
  // The second Word run did not replace memo.docx but wrote memo (2).docx, and only that
  // exact-mode file frames its paragraphs.
  const auto second = testsupport::ReadZip(dir_ + "/out/memo (2).docx").at("word/document.xml");
  EXPECT_EQ(first.find("w:framePr"), std::string::npos);
  EXPECT_NE(second.find("w:framePr"), std::string::npos);
  // HTML replaces its own output.
  ASSERT_EQ(Run(3), 0);
  ASSERT_EQ(Run(3), 0);
  // After two HTML runs no numbered second file exists.
  EXPECT_FALSE(fs::exists(dir_ + "/out/memo (2).html"));
}

}  // namespace
