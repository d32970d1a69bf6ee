/*
 * Checks PrepareCopy of the toolkit loaded with dlopen: a PDF with a broken cross-reference table
 * comes back as a copy qpdf reads with no warnings; an encrypted source gives a copy still locked
 * when opened with the user password and unlocked with the owner password; a wrong password, a
 * non-PDF, a missing source or a target equal to the source fail with nothing written.
 */
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <filesystem>

#include "PdfFixtures.h"
#include "TestDir.h"
#include "ToolKitLoader.h"

namespace {

class PrepareCopyTest : public ::testing::Test {
 protected:
  testsupport::TestDir dir;
  testsupport::ToolKitLoader kit;
};

TEST_F(PrepareCopyTest, DamagedFileComesBackWhole) {
  ASSERT_TRUE(kit);
  testsupport::WriteTextPdf(dir / "good.pdf", 5);
  testsupport::BreakXref(dir / "good.pdf", dir / "damaged.pdf");
  {
    QPDF damaged;
    // Warnings are still recorded for anyWarnings, only not printed; getAllPages walks the page
    // tree so damage found there counts too.
    damaged.setSuppressWarnings(true);
    damaged.processFile((dir / "damaged.pdf").c_str());
    damaged.getAllPages();
    ASSERT_TRUE(damaged.anyWarnings());  // the fixture really is damaged
  }
  ASSERT_EQ(kit->PrepareCopy(dir / "damaged.pdf", dir / "copy.pdf", ""), 0);
  QPDF copy;
  copy.setSuppressWarnings(true);
  copy.processFile((dir / "copy.pdf").c_str());
  EXPECT_EQ(copy.getAllPages().size(), 5u);
  EXPECT_FALSE(copy.anyWarnings());
}

TEST_F(PrepareCopyTest, TheCopyNeverGrantsMoreThanThePasswordDid) {
  ASSERT_TRUE(kit);
  testsupport::WriteTextPdf(dir / "plain.pdf", 2);
  testsupport::Encrypt(dir / "plain.pdf", dir / "locked.pdf", "user", "owner", false);

  ASSERT_EQ(kit->PrepareCopy(dir / "locked.pdf", dir / "as-user.pdf", "user"), 0);
  QPDF userCopy;
  userCopy.processFile((dir / "as-user.pdf").c_str(), "user");
  EXPECT_TRUE(userCopy.isEncrypted());
  EXPECT_FALSE(userCopy.allowExtractAll());
  EXPECT_EQ(userCopy.getAllPages().size(), 2u);

  ASSERT_EQ(kit->PrepareCopy(dir / "locked.pdf", dir / "as-owner.pdf", "owner"), 0);
  QPDF ownerCopy;
  // Opened with no password at all, which works only because the owner's copy comes out
  // unencrypted.
  ownerCopy.processFile((dir / "as-owner.pdf").c_str());
  EXPECT_FALSE(ownerCopy.isEncrypted());

  EXPECT_NE(kit->PrepareCopy(dir / "locked.pdf", dir / "wrong.pdf", "nope"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "wrong.pdf"));
}

TEST_F(PrepareCopyTest, RefusesBadSourcesAndNeverWritesOverTheSource) {
  ASSERT_TRUE(kit);
  testsupport::WriteTextPdf(dir / "doc.pdf", 1);
  const std::string original = testsupport::ReadAll(dir / "doc.pdf");
  // Source and target are the same path: refused, and the source's bytes must stay as they were.
  EXPECT_NE(kit->PrepareCopy(dir / "doc.pdf", dir / "doc.pdf", ""), 0);
  EXPECT_EQ(testsupport::ReadAll(dir / "doc.pdf"), original);

  testsupport::WriteAll(dir / "words.pdf", "not a pdf");
  EXPECT_NE(kit->PrepareCopy(dir / "words.pdf", dir / "copy.pdf", ""), 0);
  EXPECT_NE(kit->PrepareCopy(dir / "missing.pdf", dir / "copy.pdf", ""), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "copy.pdf"));
}

}  // namespace
