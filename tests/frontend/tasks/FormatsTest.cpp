// The table of modes and formats: what the request and the intake make of
// every combination a front end can send, the odd ones included.
#include <gtest/gtest.h>

#include "tasks/Formats.h"

namespace texavo {
namespace {

TEST(FormatsTest, ServerCodesForEveryCombination) {
  struct Case {
    int mode;
    int format;
    int code;
    int imageType;  // only sent with code 4
    int imageConversionType;
  } const cases[] = {
      {kModeWord, kFormatDocx, 1, 0, 0},
      {kModeWord, kFormatRtf, 0, 0, 0},
      {kModeWord, 0, 0, 0, 0},  // not a word format: RTF
      {kModeExcel, kFormatXlsx, 5, 0, 0},
      {kModeExcel, kFormatXml, 6, 0, 0},
      {kModeExcel, kFormatDocx, 6, 0, 0},
      {kModePowerPoint, kFormatPptx, 8, 0, 0},
      {kModeImages, kFormatBmp, 4, 1, 1},
      {kModeImages, kFormatTif, 4, 4, 1},
      {kModeImagesToPdf, kFormatPdf, 11, 0, 0},
      {kModeExtractImages, kFormatPng, 4, 3, 0},
      // The window's menu offers the page-image formats in extract mode too.
      {kModeExtractImages, kFormatJpeg, 4, 2, 0},
      {kModeNone, kFormatDocx, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.format));
    EXPECT_EQ(ConversionCode(c.mode, c.format), c.code);
    if (c.code == 4) {
      EXPECT_EQ(ImageTypeOf(c.format), c.imageType);
      EXPECT_EQ(ImageConversionTypeOf(c.mode, c.format), c.imageConversionType);
    }
  }
}

TEST(FormatsTest, EveryModeHasAnAllowedDefaultAndEveryRowItsExtension) {
  for (const ModeRow& mode : Modes()) {
    EXPECT_TRUE(FormatAllowed(mode.mode, DefaultFormat(mode.mode))) << mode.cliName;
  }
  EXPECT_EQ(DefaultFormat(kModeImages), kFormatPng);
  EXPECT_EQ(DefaultFormat(kModeNone), 0);
  EXPECT_FALSE(FormatAllowed(kModeExtractImages, kFormatJpeg));
  for (const FormatRow& row : Formats()) {
    EXPECT_STREQ(FormatExtension(row.formatId), row.extension);
    EXPECT_EQ(row.extension[0], '.');
  }
}

TEST(FormatsTest, SourcesAreCheckedByTheModesInputs) {
  struct Case {
    int mode;
    const char* name;
    bool fits;
  } const cases[] = {
      {kModeWord, "a.PDF", true},           {kModeExtractImages, "a.b.pdf", true},
      {kModeWord, "a.png", false},          {kModeWord, "pdf", true},  // no dot: the whole name
      {kModeImagesToPdf, "scan.JPG", true}, {kModeImagesToPdf, "page.j2k", true},
      {kModeImagesToPdf, "a.pdf", false},   {kModeNone, "a.pdf", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SourceFitsMode(c.mode, c.name), c.fits) << c.name;
}

}  // namespace
}  // namespace texavo
