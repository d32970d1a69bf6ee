/*
 * Tests small helpers: splitting text, taking a file name from a path with either separator,
 * creating nested folders, listing the files below a folder, and starting programs or opening
 * documents. RunProgram is checked with a script that writes each argument it receives on its own
 * line, so the record shows exactly what reached the process. A fake xdg-open placed first on PATH
 * records what a document is handed to.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/IsolatedEnvironment.h"
#include "utility/Helpers.h"

namespace fs = std::filesystem;
using texavo::CreateDirectoryTree;
using texavo::FileNameOfPath;
using texavo::ListFilesRecursive;
using texavo::RunProgram;
using texavo::SplitText;

namespace {

TEST(SplitText, KeepsEveryPieceInOrder) {
  const struct {
    std::string text, separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {"1.2.3.4", ".", {"1", "2", "3", "4"}},
      {"1-5,7,,9-", ",", {"1-5", "7", "", "9-"}},
      {",a,", ",", {"", "a", ""}},
      {"", ",", {""}},
      {"abc", ",", {"abc"}},
      {"a||b|c", "||", {"a", "b|c"}},
      {"abc", "", {"abc"}},
  };
  // Empty pieces are kept and a separator is matched whole, so "a||b|c" splits only at "||"; an
  // empty separator gives the text as one piece.
  for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, c.separator), c.pieces) << c.text;
}

TEST(FileNameOfPath, TakesTheTextAfterTheLastSeparatorOfEitherKind) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/a b.pdf", "a b.pdf"},
      {"C:\\docs\\x.pdf", "x.pdf"},
      {"/mixed\\dir/y.pdf", "y.pdf"},
      {"dir\\sub/z.pdf", "z.pdf"},
      {"/home/u/folder/", ""},
      {"plain.pdf", "plain.pdf"},
      {"", ""},
  };
  // A trailing separator leaves an empty name.
  for (const auto& [path, name] : cases) EXPECT_EQ(FileNameOfPath(path), name) << path;
}

class Helpers : public texavo::testing::IsolatedEnvironment {};

TEST_F(Helpers, CreateDirectoryTreeAddsTheMissingLevels) {
  fs::create_directory(root_ / "a");
  EXPECT_TRUE(CreateDirectoryTree(root_ / "a" / "b" / "c"));
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b" / "c"));
  EXPECT_TRUE(CreateDirectoryTree(root_ / "a" / "b" / "c"));  // exists already
  // A trailing slash is accepted, and "/" counts as already existing.
  EXPECT_TRUE(CreateDirectoryTree((root_ / "d" / "e").string() + "/"));
  EXPECT_TRUE(fs::is_directory(root_ / "d" / "e"));
  EXPECT_TRUE(CreateDirectoryTree("/"));

  // An empty path fails, as does a file standing where a folder or a parent must be.
  EXPECT_FALSE(CreateDirectoryTree(""));
  WriteFile(root_ / "file", "x");
  EXPECT_FALSE(CreateDirectoryTree(root_ / "file"));
  EXPECT_FALSE(CreateDirectoryTree(root_ / "file" / "sub"));
}

TEST_F(Helpers, ListFilesRecursiveListsFilesBelowWithoutFollowingLinks) {
  const fs::path top = root_ / "pkg";
  WriteFile(top / "b.txt", "");
  WriteFile(top / "a" / "x.bin", "");
  WriteFile(top / "a" / "deep" / "y.bin", "");
  fs::create_directory(top / "empty");
  WriteFile(root_ / "elsewhere" / "z.bin", "");
  fs::create_directory_symlink(root_ / "elsewhere", top / "link");

  std::vector<std::string> files;
  ListFilesRecursive(top, &files);
  const std::string t = top.string();
  // Full paths in sorted order. The empty folder adds nothing, and the folder link is listed as
  // one entry, so z.bin behind it is not visited.
  EXPECT_EQ(files, (std::vector<std::string>{t + "/a/deep/y.bin", t + "/a/x.bin", t + "/b.txt",
                                             t + "/link"}));

  std::vector<std::string> none;
  // A missing folder leaves the list empty.
  ListFilesRecursive(root_ / "missing", &none);
  EXPECT_TRUE(none.empty());
}

// A program is started with its arguments as they are; a document goes to the
// desktop opener as one absolute argument, whatever characters its name holds.
TEST_F(Helpers, RunProgramStartsProgramsAndOpensDocumentsWithoutAShell) {
  const fs::path record = root_ / "args.txt";
  const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + "'\n";
  const fs::path program = root_ / "prog";
  WriteFile(program, script);
  fs::permissions(program, fs::perms::owner_all);

  // Arguments reach the program unchanged: spaces, $( ) and quotes are not interpreted.
  EXPECT_TRUE(RunProgram(program, {"a b", "$(touch pwned)", "'q'"}, 10000));
  EXPECT_EQ(ReadFile(record), "a b\n$(touch pwned)\n'q'\n");
  EXPECT_FALSE(fs::exists(root_ / "pwned"));

  const fs::path bin = root_ / "bin";
  WriteFile(bin / "xdg-open", script);
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // Puts the recording xdg-open first on PATH, so opening a document records what the opener
  // receives.
  SetVariable("PATH", bin.string() + ":" + std::getenv("PATH"));

  const fs::path docs = root_ / "my docs";
  WriteFile(docs / "-n; x.pdf", "%PDF-1.4");
  fs::copy_file(program, docs / "prog");
  WriteFile(bin / "prog", "#!/bin/sh\nexit 3\n");  // a namesake on PATH must not be run
  fs::permissions(bin / "prog", fs::perms::owner_all);
  const fs::path oldCwd = fs::current_path();
  fs::current_path(docs);
  // A bare name runs from the current folder: the recorded "bare" shows that the copy in docs ran,
  // not bin/prog.
  EXPECT_TRUE(RunProgram("prog", {"bare"}, 10000));
  const std::string bareRecord = ReadFile(record);
  // A document whose name starts with '-' and holds ';' reaches the opener as one absolute path,
  // and the extra argument is not passed.
  EXPECT_TRUE(RunProgram("-n; x.pdf", {"ignored"}, 10000));
  fs::current_path(oldCwd);
  EXPECT_EQ(bareRecord, "bare\n");
  EXPECT_EQ(ReadFile(record), (docs / "-n; x.pdf").string() + "\n");

  // The execute bit alone does not make a document a program.
  fs::remove(record);
  fs::permissions(docs / "-n; x.pdf", fs::perms::owner_all);
  EXPECT_TRUE(RunProgram(docs / "-n; x.pdf", {}, 10000));
  EXPECT_EQ(ReadFile(record), (docs / "-n; x.pdf").string() + "\n");

  // A missing path and an empty name both fail.
  EXPECT_FALSE(RunProgram(root_ / "missing", {}, 0));
  EXPECT_FALSE(RunProgram("", {}, 0));
}

}  // namespace
