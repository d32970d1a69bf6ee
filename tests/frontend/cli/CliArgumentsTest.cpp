// The command line of texavo-convert: options and the files they name.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Inputs.h"
#include "Options.h"
#include "tasks/Task.h"

namespace texavo::cli {
namespace {

bool Parse(std::vector<std::string> args, Options* options, std::string* error) {
  args.insert(args.begin(), "texavo-convert");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return ParseOptions(static_cast<int>(args.size()), argv.data(), options, error);
}

TEST(CliOptionsTest, ModesFormatsAndDefaults) {
  struct Case {
    std::vector<std::string> args;
    int mode;
    int format;  // 0: the parse fails
  };
  const Case cases[] = {
      {{"--mode", "word", "a.pdf"}, kModeWord, kFormatDocx},
      {{"-m", "101", "-f", "rtf", "a.pdf"}, kModeWord, kFormatRtf},
      {{"a.pdf", "--mode=excel", "--format", "XML"}, kModeExcel, kFormatXml},
      {{"--mode", "ppt", "a.pdf"}, kModePowerPoint, kFormatPptx},
      {{"--mode", "images", "a.pdf"}, kModeImages, kFormatPng},
      {{"--mode", "104", "--format", "jpg", "a.pdf"}, kModeImages, kFormatJpeg},
      {{"--mode", "images", "--format", ".tiff", "a.pdf"}, kModeImages, kFormatTif},
      {{"--mode", "img2pdf", "a.png"}, kModeImagesToPdf, kFormatPdf},
      {{"--mode", "106", "a.pdf"}, kModeExtractImages, kFormatPng},
      {{"--mode", "extract", "--format", "jpeg", "a.pdf"}, kModeExtractImages, 0},
      {{"--mode", "word", "--format", "xlsx", "a.pdf"}, kModeWord, 0},
      {{"--mode", "107", "a.pdf"}, 0, 0},
      {{"--mode", "word"}, kModeWord, 0},  // no files
      {{"a.pdf"}, 0, 0},                   // no mode
      {{"--mode", "word", "--bogus", "a.pdf"}, kModeWord, 0},
      {{"--mode", "word", "--password=", "a.pdf"}, kModeWord, 0},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    const bool ok = Parse(c.args, &options, &error);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(ok, c.format != 0) << error;
    if (ok) {
      EXPECT_EQ(options.mode, c.mode);
      EXPECT_EQ(options.format, c.format);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(CliOptionsTest, ValuesAndFlags) {
  Options options;
  std::string error;
  ASSERT_TRUE(
      Parse({"-m", "word", "-o", "out", "-p", "1-3,5", "--password", "pw", "a.pdf", "b.pdf"},
            &options, &error));
  EXPECT_EQ(options.outputFolder, "out");
  EXPECT_EQ(options.pages, "1-3,5");
  EXPECT_TRUE(options.passwordGiven);
  EXPECT_EQ(options.password, "pw");
  EXPECT_EQ(options.inputs, (std::vector<std::string>{"a.pdf", "b.pdf"}));
  Options help;
  EXPECT_TRUE(Parse({"--help"}, &help, &error));
  EXPECT_TRUE(help.help);
}

// Passwords for scripts come from a file or a pipe, never from argv.
TEST(CliOptionsTest, PasswordFromAFileOrStandardInput) {
  char folder[] = "/tmp/texavo-pw-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/pw";
  std::ofstream(file) << "sesam \xc3\xb6\r\nsecond line\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;     // piped to standard input
    std::string password;  // "" when reading fails
  };
  const Case cases[] = {
      {{"--password-file", file}, "", "sesam \xc3\xb6"},
      {{"--password", "-"}, "from a pipe\nrest", "from a pipe"},
      {{"--password", "-"}, "", ""},
      {{"--password-file", std::string(folder) + "/none"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = {"-m", "word", "a.pdf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Options options;
    std::string error;
    ASSERT_TRUE(Parse(args, &options, &error)) << error;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_EQ(write(pipeFds[1], c.input.data(), c.input.size()),
              static_cast<ssize_t>(c.input.size()));
    close(pipeFds[1]);
    const bool ok = ReadPassword(&options, pipeFds[0], &error);
    close(pipeFds[0]);
    EXPECT_EQ(ok, !c.password.empty()) << error;
    EXPECT_EQ(options.passwordGiven, ok);
    EXPECT_EQ(options.password, c.password);
  }
  Options twice;
  std::string error;
  EXPECT_FALSE(
      Parse({"-m", "word", "--password", "x", "--password-file", file, "a.pdf"}, &twice, &error));
  std::filesystem::remove_all(folder);
}

TEST(CliOptionsTest, OcrTakesALanguageButNotAFile) {
  struct Case {
    std::vector<std::string> args;
    std::string lang;
    std::vector<std::string> inputs;
  };
  const Case cases[] = {
      {{"-m", "word", "--ocr", "a.pdf"}, "", {"a.pdf"}},
      {{"-m", "word", "--ocr", "zh", "a.pdf"}, "zh", {"a.pdf"}},
      {{"-m", "word", "--ocr=zt", "a.pdf"}, "zt", {"a.pdf"}},
      {{"-m", "word", "a.pdf", "--ocr"}, "", {"a.pdf"}},
      {{"-m", "word", "--ocr", "Report", "b.pdf"}, "", {"Report", "b.pdf"}},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_TRUE(Parse(c.args, &options, &error)) << error;
    EXPECT_TRUE(options.ocr);
    EXPECT_EQ(options.ocrLang, c.lang);
    EXPECT_EQ(options.inputs, c.inputs);
  }
  Options plain;
  std::string error;
  ASSERT_TRUE(Parse({"-m", "word", "a.pdf"}, &plain, &error));
  EXPECT_FALSE(plain.ocr);
}

class CliInputsTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/texavo-cli-XXXXXX";
    root_ = mkdtemp(pattern);
    for (const char* file : {"b.pdf", "a.PDF", "notes.txt", "sub/c.pdf", "sub/pic.JPG",
                             "sub/deeper/d.pdf", "img.png"}) {
      const std::filesystem::path path = root_ + "/docs/" + file;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << "x";
    }
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string root_;
};

TEST_F(CliInputsTest, FoldersExpandToTheFilesOfTheModeAndFilesKeepTheirReasons) {
  const std::string docs = root_ + "/docs";
  const std::vector<Input> inputs = ExpandInputs(
      kModeWord, {docs, docs + "/sub/c.pdf", docs + "/notes.txt", root_ + "/missing.pdf"});
  std::vector<std::string> paths;
  std::vector<std::string> reasons;
  for (const Input& input : inputs) {
    paths.push_back(input.path);
    reasons.push_back(input.reason);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{docs + "/a.PDF", docs + "/b.pdf", docs + "/sub/c.pdf",
                                             docs + "/sub/deeper/d.pdf", docs + "/notes.txt",
                                             root_ + "/missing.pdf"}));
  EXPECT_EQ(reasons[0], "");
  EXPECT_EQ(reasons[3], "");
  EXPECT_NE(reasons[4], "");  // not a PDF
  EXPECT_EQ(reasons[5], "file not found");

  const std::vector<Input> images = ExpandInputs(kModeImagesToPdf, {docs});
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].path, docs + "/img.png");
  EXPECT_EQ(images[1].path, docs + "/sub/pic.JPG");
}

TEST_F(CliInputsTest, RelativePathsBecomeAbsolute) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(root_ + "/docs");
  const std::vector<Input> inputs = ExpandInputs(kModeWord, {"./sub/../b.pdf"});
  std::filesystem::current_path(cwd);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].path, root_ + "/docs/b.pdf");
}

}  // namespace
}  // namespace texavo::cli
