// The rules of the installer window that need no window: the day count of
// the farewell page and the folder a chosen folder gives.
#include <gtest/gtest.h>

#include "InstallDays.h"
#include "InstallFolder.h"

namespace {

struct DaysCase {
  const char* installed;
  const char* today;
  int days;
};

TEST(InstallDays, CountsBothEndsAcrossMonthsYearsAndLeapDays) {
  const DaysCase cases[] = {
      {"20190301", "20190301", 1},  // the day of installation
      {"20190228", "20190301", 2},  // across the end of February
      {"20181231", "20190101", 2},  // across the end of a year
      {"20190101", "20181231", 2},  // dates in either order
      {"20200228", "20200301", 3},  // a leap year's February
      {"20000228", "20000301", 3},  // 2000 is a leap year (divisible by 400)
      {"19000228", "19000301", 2},  // 1900 is not
      {"20190115", "20190320", 65},
      {"20161231", "20190101", 2 + 365 + 365},  // whole years in between
      {"20150601", "20200601", 1828},           // two leap days on the way
      {"20190131", "20190131", 1},              // 31 January is a date
      {"20190230", "20190301", 0},              // 30 February is not
      {"20190229", "20190301", 0},              // nor 29 February outside a leap year
      {"20191301", "20190301", 0},              // month 13
      {"20190100", "20190301", 0},              // day 0
      {"2019", "20190301", 0},                  // four characters
      {"abcdefgh", "20190301", 0},              // letters only
      {"", "20190301", 0},
      {"20190301extra", "20190301", 1},  // only the first eight characters count
  };
  for (const DaysCase& c : cases) {
    EXPECT_EQ(setupui::InstallDays(c.installed, c.today), c.days)
        << c.installed << " on " << c.today;
  }
}

TEST(InstallDays, TodayIsEightDigits) {
  const std::string today = setupui::TodayText();
  ASSERT_EQ(today.size(), 8u);
  EXPECT_EQ(setupui::InstallDays(today, today), 1);
}

TEST(InstallFolder, AChosenFolderAlwaysGetsTheProductFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/user/Apps", "/home/user/Apps/TexavoPDF"},
      {"/home/user/Apps/", "/home/user/Apps/TexavoPDF"},
      {"/", "/TexavoPDF"},
      {"/opt/x/texavopdf", "/opt/x/texavopdf"},  // already the product's folder, any case
      {"/opt/TexavoPDF", "/opt/TexavoPDF"},
      {"/opt/TexavoPDF/bin", "/opt/TexavoPDF/bin/TexavoPDF"},
  };
  for (const auto& [chosen, folder] : cases) {
    EXPECT_EQ(setupui::InstallFolderFor(QString::fromUtf8(chosen)).toStdString(), folder) << chosen;
  }
}

}  // namespace
