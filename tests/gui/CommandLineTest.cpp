// The command line as one text: joining and splitting arguments, and the
// files it names in both forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CommandLine.h"
#include "Intake.h"

namespace texavo {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, ArgumentsSurviveJoiningAndSplitting) {
  const std::vector<Args> cases = {
      {},
      {"/type:101", "/file:/home/a.pdf|/home/b.pdf"},
      {"/home/用户/报告 2024.pdf", "/tmp/x y/z.png"},
      {"it's \"quoted\".pdf", "tab\there"},
      {"C:\\dir\\", "trailing\\\\", "\\\"", "a\\b\\\"c"},
      {"", "--flag", ""},
  };
  for (const Args& args : cases) {
    const std::string text = JoinCommandLine(args);
    EXPECT_EQ(SplitCommandLine(text), args) << text;
  }
  // Arguments without blanks or quotes stay as they are.
  EXPECT_EQ(JoinCommandLine({"/type:102", "/file:a.pdf|b.pdf"}), "/type:102 /file:a.pdf|b.pdf");
  EXPECT_EQ(JoinCommandLine({"a b", "c"}), "\"a b\" c");
}

struct FilesCase {
  const char* text;
  CommandLineFiles::Kind kind;
  int type;
  Args files;
};

TEST(CommandLineTest, FilesOfBothForms) {
  const FilesCase cases[] = {
      {"/type:102 /file:/d/a.pdf|/d/b.pdf\"",
       CommandLineFiles::kTyped,
       102,
       {"/d/a.pdf", "/d/b.pdf"}},
      {"\"/type:105\" \"/file:/d/x y.png\"", CommandLineFiles::kTyped, 105, {"/d/x y.png"}},
      {"/type:107 /file:/d/a.pdf", CommandLineFiles::kNone, 0, {}},
      {"/type:1x1 /file:/d/a.pdf", CommandLineFiles::kNone, 0, {}},
      {"/type:101", CommandLineFiles::kNone, 0, {}},
      {"/type:101 /file:", CommandLineFiles::kNone, 0, {}},
      {"/file:/d/a.pdf /type:10", CommandLineFiles::kNone, 0, {}},
      {"/d/a.pdf \"/d/my file.pdf\"", CommandLineFiles::kPlain, 0, {"/d/a.pdf", "/d/my file.pdf"}},
      {"", CommandLineFiles::kNone, 0, {}},
  };
  for (const FilesCase& c : cases) {
    const CommandLineFiles files = ParseCommandLineFiles(c.text);
    EXPECT_EQ(files.kind, c.kind) << c.text;
    EXPECT_EQ(files.type, c.type) << c.text;
    EXPECT_EQ(files.files, c.files) << c.text;
  }
  // A forwarded "/file:" path with a blank comes quoted; the closing quote goes.
  const std::string joined = JoinCommandLine({"/type:101", "/file:/d/报告 1.pdf|/d/b.pdf"});
  EXPECT_EQ(ParseCommandLineFiles(joined).files, (Args{"/d/报告 1.pdf", "/d/b.pdf"}));
}

// What the window does with a command line's files, by its mode and whether it
// is converting. Only existing files count; folders never do.
class IntakeTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        std::filesystem::temp_directory_path() / ("texavo-intake-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "folder.pdf");
    for (const char* name : {"a.pdf", "b.PDF", "c.png", "d.JPG", "e.tif"}) {
      std::ofstream(root_ / name) << "x";
    }
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string Path(const char* name) const { return (root_ / name).string(); }

  IntakeDecision Decide(const std::string& text, int docType, bool busy = false) const {
    return DecideIntake(ParseCommandLineFiles(text), docType, busy);
  }
  std::string Plain(std::initializer_list<const char*> names) const {
    std::vector<std::string> args;
    for (const char* name : names) args.push_back(Path(name));
    return JoinCommandLine(args);
  }

 private:
  std::filesystem::path root_;
};

TEST_F(IntakeTest, TypedLinesFollowTheirMode) {
  const std::string line = "/type:102 /file:" + Path("a.pdf") + "|" + Path("gone.pdf") + "\"";
  IntakeDecision d = Decide(line, 100);
  EXPECT_EQ(d.action, IntakeDecision::kInsert);
  EXPECT_EQ(d.mode, 102);
  EXPECT_EQ(d.files, std::vector<std::string>{Path("a.pdf")});  // the missing one left out
  EXPECT_EQ(Decide(line, 102).action, IntakeDecision::kInsert);
  EXPECT_EQ(Decide(line, 101).action, IntakeDecision::kIgnore);        // another mode is active
  EXPECT_EQ(Decide(line, 100, true).action, IntakeDecision::kIgnore);  // converting
  EXPECT_EQ(Decide("/type:107 /file:" + Path("a.pdf"), 100).action, IntakeDecision::kIgnore);
}

TEST_F(IntakeTest, PlainPathsAreHeldOrGoWhereTheyFit) {
  // No mode yet: PDFs (alone or with images) wait for the user's choice.
  IntakeDecision d = Decide(Plain({"a.pdf", "c.png"}), 100);
  EXPECT_EQ(d.action, IntakeDecision::kHold);
  EXPECT_EQ(d.files, (std::vector<std::string>{Path("a.pdf"), Path("c.png")}));
  EXPECT_EQ(Decide(Plain({"b.PDF"}), 100).action, IntakeDecision::kHold);
  // Images alone: images to PDF at once; a folder named like a file is no file.
  d = Decide(Plain({"c.png", "d.JPG", "e.tif", "folder.pdf", "gone.png"}), 100);
  EXPECT_EQ(d.action, IntakeDecision::kInsert);
  EXPECT_EQ(d.mode, 105);
  EXPECT_EQ(d.files, (std::vector<std::string>{Path("c.png"), Path("d.JPG"), Path("e.tif")}));
  // A mode is active: into it, as if dropped on the list.
  d = Decide(Plain({"a.pdf", "c.png"}), 104);
  EXPECT_EQ(d.action, IntakeDecision::kInsert);
  EXPECT_EQ(d.mode, 104);
  EXPECT_EQ(d.files.size(), 2u);
  // Nothing that exists, or a run going on: nothing happens.
  EXPECT_EQ(Decide(Plain({"gone.pdf", "folder.pdf"}), 100).action, IntakeDecision::kIgnore);
  EXPECT_EQ(Decide(Plain({"a.pdf"}), 101, true).action, IntakeDecision::kIgnore);
}

}  // namespace
}  // namespace texavo
