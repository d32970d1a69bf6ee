/*
 * Checks how an output path is chosen for a source item. The source extension is swapped for the
 * format's, image modes get a bare folder name with trailing spaces trimmed, and a chosen output
 * folder is created on demand. When the plain name is taken, the first free number is added in
 * parentheses and the source is copied under the same number. Each test works in its own new
 * folder. Item, unlike the engine fixture's helper, writes no source file, so tests that need one
 * write it first.
 */
#include "tasks/OutputNaming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestSupport.h"

namespace texavo {
namespace {

using test::Exists;
using test::NewFolder;
using test::WriteFile;

FileItem Item(const std::string& folder, const std::string& name, int mode, int format) {
  FileItem item;
  item.fileName = name;
  item.filePath = folder + "/" + name;
  item.docType = mode;
  item.formatId = format;
  return item;
}

TEST(OutputNamingTest, NamesFollowTheModeAndFormat) {
  const std::string dir = NewFolder("naming-plain");
  struct Case {
    const char* name;
    int mode;
    int format;
    const char* expected;  // relative to dir
  };
  // Only the last dot counts ("a.b.pdf" keeps "a.b"), image modes name a folder with no extension,
  // and "scan  .pdf" shows the spaces before the dot being dropped.
  const Case cases[] = {
      {"a.pdf", kModeWord, kFormatDocx, "/a.docx"},
      {"a.pdf", kModeWord, kFormatRtf, "/a.rtf"},
      {"a.pdf", kModeExcel, kFormatXml, "/a.xml"},
      {"a.b.pdf", kModePowerPoint, kFormatPptx, "/a.b.pptx"},
      {"a.pdf", kModeImages, kFormatJpeg, "/a"},  // a folder, no extension
      {"scan  .pdf", kModeImages, kFormatPng, "/scan"},
      {"a.pdf", kModeExtractImages, kFormatPng, "/a"},
      {"pic.jpg", kModeImagesToPdf, kFormatPdf, "/pic.pdf"},
      {"noext", kModeWord, kFormatDocx, "/noext.docx"},
  };
  for (const Case& c : cases) {
    const OutputName out = MakeOutputName(Item(dir, c.name, c.mode, c.format));
    EXPECT_TRUE(out.ok) << c.name;
    EXPECT_EQ(out.folder, dir + "/") << c.name;
    EXPECT_EQ(out.outputPath, dir + c.expected) << c.name;
    // A fresh folder has no clash, so no copy of the source is made.
    EXPECT_EQ(out.copyPath, "") << c.name;
  }
  EXPECT_STREQ(FormatExtension(kFormatJpeg), ".jpeg");
  EXPECT_STREQ(FormatExtension(999), "");
}

TEST(OutputNamingTest, ImageFolderKeepsItsNameEvenWhenItExists) {
  const std::string dir = NewFolder("naming-images");
  std::filesystem::create_directory(dir + "/scan");
  // Unlike a taken document name, an existing folder here gives no number and no copy; "scan .pdf"
  // still trims to "scan".
  const OutputName out = MakeOutputName(Item(dir, "scan .pdf", kModeImages, kFormatPng));
  EXPECT_EQ(out.outputPath, dir + "/scan");
  EXPECT_EQ(out.copyPath, "");
}

TEST(OutputNamingTest, ChosenOutputFolderIsCreatedAndGetsASeparator) {
  const std::string dir = NewFolder("naming-outpath");
  FileItem item = Item(dir, "a.pdf", kModeWord, kFormatDocx);
  item.outPath = dir + "/out/deep";
  const OutputName out = MakeOutputName(item);
  EXPECT_EQ(out.outputPath, dir + "/out/deep/a.docx");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/out/deep"));
  // A backslash path still splits at its last separator.
  EXPECT_EQ(FolderOfPath("C:\\x\\y.pdf"), "C:\\x\\");
  // A bare file name has no folder part, so the result is empty.
  EXPECT_EQ(FolderOfPath("y.pdf"), "");
}

TEST(OutputNamingTest, TakenNameGetsTheFirstFreeNumberWithACopyOfTheSource) {
  const std::string dir = NewFolder("naming-collide");
  WriteFile(dir + "/a.pdf", "source");
  WriteFile(dir + "/a.docx");
  OutputName out = MakeOutputName(Item(dir, "a.pdf", kModeWord, kFormatDocx));
  // Numbering starts at 1 and sits before the extension; the source copy takes the same number and
  // keeps its own extension.
  EXPECT_EQ(out.outputPath, dir + "/a(1).docx");
  EXPECT_EQ(out.copyPath, dir + "/a(1).pdf");
  EXPECT_TRUE(Exists(dir + "/a(1).pdf"));
  // Removing the copy frees a(1).pdf, so the next call finds only a(1).docx taken and moves on to
  // 2.
  std::filesystem::remove(out.copyPath);

  // a(1).docx taken too: number 2.
  WriteFile(dir + "/a(1).docx");
  out = MakeOutputName(Item(dir, "a.pdf", kModeWord, kFormatDocx));
  EXPECT_EQ(out.outputPath, dir + "/a(2).docx");
  EXPECT_EQ(out.copyPath, dir + "/a(2).pdf");
  std::filesystem::remove(out.copyPath);
}

TEST(OutputNamingTest, ANumberWhoseCopyNameIsTakenIsSkippedAndThatFileKept) {
  const std::string dir = NewFolder("naming-copytaken");
  WriteFile(dir + "/a.pdf", "source");
  WriteFile(dir + "/a.docx");
  WriteFile(dir + "/a(1).pdf", "someone else's");
  const OutputName out = MakeOutputName(Item(dir, "a.pdf", kModeWord, kFormatDocx));
  // Number 1 is skipped because a(1).pdf exists, even though a(1).docx is free; the existing file
  // is left as it was, as read back below.
  EXPECT_EQ(out.outputPath, dir + "/a(2).docx");
  EXPECT_EQ(out.copyPath, dir + "/a(2).pdf");
  std::ifstream kept(dir + "/a(1).pdf");
  std::string text((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(text, "someone else's");
}

TEST(OutputNamingTest, ExtensionIsTakenFromTheFileNameNotAFolderName) {
  // The folder name contains a dot, so splitting the whole path would read ".d/report" as an
  // extension. The expected "report(1)" shows that only the file name is split, and a source
  // without an extension gets a copy without one.
  const std::string dir = NewFolder("naming-x.d");
  WriteFile(dir + "/report", "source");
  WriteFile(dir + "/report.docx");
  const OutputName out = MakeOutputName(Item(dir, "report", kModeWord, kFormatDocx));
  EXPECT_EQ(out.outputPath, dir + "/report(1).docx");
  EXPECT_EQ(out.copyPath, dir + "/report(1)");
}

TEST(OutputNamingTest, NoFreeNumberMeansNoNameAndNoNewFile) {
  const std::string dir = NewFolder("naming-full");
  WriteFile(dir + "/a.pdf", "source");
  WriteFile(dir + "/a.docx");
  // Taking every number from 1 to 1000 leaves no free one; comparing the file counts before and
  // after shows no copy was left behind.
  for (int n = 1; n <= 1000; ++n) WriteFile(dir + "/a(" + std::to_string(n) + ").docx");
  const auto before = std::distance(std::filesystem::directory_iterator(dir), {});
  const OutputName out = MakeOutputName(Item(dir, "a.pdf", kModeWord, kFormatDocx));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.copyPath, "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), before);
}

}  // namespace
}  // namespace texavo
