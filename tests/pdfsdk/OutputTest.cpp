/*
 * Tests the output helpers: how errno values map to statuses, how OutputFile writes to a temporary
 * file that takes its final name only on Commit, and how ChooseOutputPath numbers names that are
 * already taken.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "PdfFixtures.h"
#include "TestDir.h"
#include "pdfsdk/OutputFile.h"
#include "pdfsdk/Status.h"

namespace {

TEST(Status, ErrnoOfAFailedWrite) {
  const std::pair<int, int> cases[] = {{ENOSPC, 6}, {EDQUOT, 6},       {EACCES, 7}, {EPERM, 7},
                                       {EROFS, 7},  {ENAMETOOLONG, 9}, {EIO, 2},    {ENOENT, 2}};
  // Disk full or over quota gives 6, permission and read-only errors give 7, a name too long gives
  // 9, and EIO and ENOENT fall to 2.
  for (const auto& [error, status] : cases) EXPECT_EQ(PdfSdk::StatusCode::FromErrno(error), status);
}

TEST(OutputFile, OnlyACommittedFileAppearsUnderItsName) {
  testsupport::TestDir dir;
  {
    PdfSdk::OutputFile abandoned(dir / "a.txt");
    ASSERT_EQ(abandoned.Status(), 0);
    std::fputs("half", abandoned.Stream());
  }
  EXPECT_TRUE(dir.List().empty());  // neither the name nor a temporary file

  PdfSdk::OutputFile done(dir / "b.txt");
  std::fputs("whole", done.Stream());
  EXPECT_EQ(dir.List().size(), 1u);  // only the temporary file so far
  EXPECT_EQ(done.Commit(), 0);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"b.txt"});
  EXPECT_EQ(testsupport::ReadAll(dir / "b.txt"), "whole");
}

TEST(OutputFile, TooLongANameFailsWithItsOwnStatus) {
  testsupport::TestDir dir;
  {
    PdfSdk::OutputFile out(dir / (std::string(300, 'x') + ".txt"));
    // The 300-character name fails only at Commit, when the temporary file would take it; the
    // temporary file is removed too.
    ASSERT_EQ(out.Status(), 0);  // the temporary name stays short
    std::fputs("data", out.Stream());
    EXPECT_EQ(out.Commit(), PdfSdk::StatusCode::NameTooLong);
  }
  EXPECT_TRUE(dir.List().empty());
}

TEST(ChooseOutputPath, NumbersTakenNamesOnlyInModeZero) {
  testsupport::TestDir dir;
  testsupport::WriteAll(dir / "r.txt", "");
  testsupport::WriteAll(dir / "r (2).txt", "");
  testsupport::WriteAll(dir / "noext", "");
  // r.txt and r (2).txt both exist, so mode 0 moves on to r (3).txt; mode 1 returns the name
  // unchanged; a name with no extension gets " (2)" at its end; a free name is kept as is.
  EXPECT_EQ(PdfSdk::ChooseOutputPath(dir / "r.txt", 0), dir / "r (3).txt");
  EXPECT_EQ(PdfSdk::ChooseOutputPath(dir / "r.txt", 1), dir / "r.txt");
  EXPECT_EQ(PdfSdk::ChooseOutputPath(dir / "noext", 0), dir / "noext (2)");
  EXPECT_EQ(PdfSdk::ChooseOutputPath(dir / "free.txt", 0), dir / "free.txt");
}

}  // namespace
