/*
 * A table-driven test of PageRange::Parse: each text either parses, and then its highest page and
 * the pages it selects from a ten-page document are checked, or it is rejected.
 */
#include <gtest/gtest.h>

#include "pdfsdk/PageRange.h"

namespace {

struct RangeCase {
  const char* text;
  bool valid;
  int last;
  std::vector<int> pagesOfTen;
};

TEST(PageRange, ParsesOrRejectsEveryForm) {
  // "9-12" ends at 12 but selects only 9 and 10 of ten pages, and "12" selects none. "2,2,1-3"
  // drops repeats and keeps first-seen order, giving 2,1,3. Zero, reversed ranges, empty items, a
  // trailing comma, decimals and a number beyond int range are all rejected.
  const RangeCase cases[] = {
      {"1-3,5,8-10", true, 10, {1, 2, 3, 5, 8, 9, 10}},
      {" 2 - 4 , 7 ", true, 7, {2, 3, 4, 7}},
      {"5", true, 5, {5}},
      {"3-3", true, 3, {3}},
      {"9-12", true, 12, {9, 10}},
      {"12", true, 12, {}},
      {"2,2,1-3", true, 3, {2, 1, 3}},
      {"", false, 0, {}},
      {"  ", false, 0, {}},
      {"0", false, 0, {}},
      {"0-2", false, 0, {}},
      {"5-3", false, 0, {}},
      {"1,,2", false, 0, {}},
      {"1,2,", false, 0, {}},
      {"a", false, 0, {}},
      {"1-", false, 0, {}},
      {"-3", false, 0, {}},
      {"1-2-3", false, 0, {}},
      {"1.5", false, 0, {}},
      {"99999999999", false, 0, {}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::string("range \"") + c.text + "\"");
    const auto range = PdfSdk::PageRange::Parse(c.text);
    ASSERT_EQ(range.has_value(), c.valid);
    if (!range) continue;
    EXPECT_EQ(range->Last(), c.last);
    EXPECT_EQ(range->Pages(10), c.pagesOfTen);
  }
}

}  // namespace
