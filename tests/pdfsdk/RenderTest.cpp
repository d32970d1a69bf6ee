/*
 * Tests page rendering (conversion type 1): each selected page becomes one image file named after
 * the source plus its page number, in the chosen output type. SetUp writes a three-page text PDF.
 * Prepare sets the source, output folder, conversion type and output type, which defaults to 3
 * (PNG, per the formats table). Cases cover the size and resolution of each format, pixel content,
 * progress events on the calling thread, page ranges, cancelled and failed runs that leave no
 * output folder, bad sources, and the pixel cap for very large pages.
 */
#include <gtest/gtest.h>

#include "ImageFiles.h"
#include "PdfFixtures.h"
#include "Recording.h"
#include "TestDir.h"
#include "pdfsdk/Converters.h"

namespace {

using Renderer = testsupport::Recording<PdfSdk::PdfToImageConverterBase>;

// Maps an output type code to the extension it writes; recordsDpi is false for GIF, whose
// resolution is not checked.
struct Format {
  int outputType;
  const char* extension;
  bool recordsDpi;
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::WriteTextPdf(dir / "doc.pdf", 3); }

  void Prepare(Renderer& renderer, int outputType = 3) {
    renderer.AddSourceFile(dir / "doc.pdf");
    renderer.SetOutputDirectory(dir / "out");
    renderer.SetConversionType(1);
    renderer.SetOutputType(outputType);
  }

  testsupport::TestDir dir;
};

TEST_F(RenderTest, EveryFormatReadsBackAt150Dpi) {
  const Format formats[] = {
      {1, "bmp", true}, {2, "jpg", true}, {3, "png", true}, {4, "tif", true}, {5, "gif", false}};
  for (const Format& f : formats) {
    SCOPED_TRACE(f.extension);
    Renderer renderer;
    Prepare(renderer, f.outputType);
    renderer.SetOverwriteMode(1);
    renderer.Convert();
    ASSERT_EQ(renderer.Status(), 0);
    const std::string ext = f.extension;
    ASSERT_EQ(renderer.Result().GetPaths(),
              (std::vector<std::string>{dir / ("out/doc_1." + ext), dir / ("out/doc_2." + ext),
                                        dir / ("out/doc_3." + ext)}));
    for (const std::string& path : renderer.Result().GetPaths()) {
      const testsupport::ImageHeader header = testsupport::ReadImageHeader(path);
      EXPECT_EQ(header.width, 1275);  // 8.5 in at 150 dpi
      EXPECT_EQ(header.height, 1650);
      if (f.recordsDpi) {
        EXPECT_NEAR(header.dpi, 150, 0.5);
      }
    }
  }
  // Only final files: no temporary file survived.
  EXPECT_EQ(dir.List("out").size(), 15u);
}

// Page 1: black text, written as gray; page 2: a red square, kept in colour.
TEST(RenderContent, TextAndColourLandWhereTheyAreDrawn) {
  testsupport::TestDir dir;
  // A 4 by 4 three-component image with no pixels yet; the loop appends 16 red pixels.
  testsupport::TestImage red{4, 4, 3, {}, {}};
  for (int i = 0; i < 16; ++i) red.pixels.insert(red.pixels.end(), {255, 0, 0});
  testsupport::WritePdf(dir / "mixed.pdf", {{"Dark text", {}, false}, {"", {0}, false}}, {red});
  Renderer renderer;
  renderer.AddSourceFile(dir / "mixed.pdf");
  renderer.SetOutputDirectory(dir / "out");
  // No conversion type or output type is set, so this relies on the defaults producing PNG
  // renderings named mixed_N.png.
  renderer.Convert();
  ASSERT_EQ(renderer.Status(), 0);

  const testsupport::PngPixels text = testsupport::ReadPng(dir / "out/mixed_1.png");
  // The text-only page comes back with one channel and the coloured page with three.
  ASSERT_EQ(text.channels, 1);
  EXPECT_EQ(text.samples[0], 255);  // white paper
  // The baseline sits 92 pt below the top: 191 px at 150 dpi.
  int darkest = 255;
  // Rows 165 to 194 bracket the 191 px baseline, and columns 150 to 399 span the text.
  for (int y = 165; y < 195; ++y)
    for (int x = 150; x < 400; ++x)
      darkest = std::min<int>(darkest, text.samples[y * text.width + x]);
  EXPECT_LT(darkest, 64);

  const testsupport::PngPixels colour = testsupport::ReadPng(dir / "out/mixed_2.png");
  ASSERT_EQ(colour.channels, 3);
  // The square covers 72-172 pt across and 292-392 pt down from the top.
  const std::size_t centre = (std::size_t(342 * 150 / 72) * colour.width + 122 * 150 / 72) * 3;
  EXPECT_EQ(colour.samples[centre], 255);
  EXPECT_EQ(colour.samples[centre + 1], 0);
  EXPECT_EQ(colour.samples[centre + 2], 0);
}

TEST_F(RenderTest, ProgressCountsPagesOnTheCallingThread) {
  Renderer renderer;
  Prepare(renderer);
  renderer.Convert();
  ASSERT_EQ(renderer.Status(), 0);
  ASSERT_FALSE(renderer.events.empty());
  for (std::size_t i = 0; i < renderer.events.size(); ++i) {
    EXPECT_EQ(renderer.events[i].StatusDescription, "pageInfo");
    EXPECT_EQ(renderer.events[i].MaxProgress, 3);
    // Every progress event arrived on the test's own thread.
    EXPECT_EQ(renderer.threads[i], std::this_thread::get_id());
  }
  EXPECT_EQ(renderer.events.back().Progress, 3);
}

TEST_F(RenderTest, RangeChoosesPagesAndRangePastTheEndWritesNothing) {
  Renderer some;
  Prepare(some);
  // "3,1" renders only pages 1 and 3; no other files appear.
  some.SetPageRange(*PdfSdk::PageRange::Parse("3,1"));
  some.Convert();
  ASSERT_EQ(some.Status(), 0);
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"doc_1.png", "doc_3.png"}));

  testsupport::LogCapture log;
  Renderer beyond;
  beyond.AddSourceFile(dir / "doc.pdf");
  beyond.SetOutputDirectory(dir / "beyond");
  beyond.SetPageRange(*PdfSdk::PageRange::Parse("2-4"));
  beyond.Convert();
  // A range that ends at page 4 of a three-page document fails whole with status 2, writes nothing
  // and creates no folder.
  EXPECT_EQ(beyond.Status(), 2);
  EXPECT_TRUE(beyond.Result().GetPaths().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "beyond"));
  EXPECT_TRUE(log.Contains("page range ends at page 4"));
}

TEST_F(RenderTest, CancelledOrFailedRunsLeaveNoFiles) {
  Renderer cancelled;
  Prepare(cancelled);
  cancelled.cancelAtEvent = 1;  // after the first page is done
  cancelled.Convert();
  // A cancelled run gives status 1, and the folder holding the already-rendered page is gone too.
  EXPECT_EQ(cancelled.Status(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));

  // A page name over the file system's limit: status 9, nothing left.
  const std::string longName = std::string(250, 'n') + ".pdf";
  // The output name, 250 characters plus the page suffix, exceeds the file system's limit.
  std::filesystem::copy_file(dir / "doc.pdf", dir / longName);
  Renderer tooLong;
  tooLong.AddSourceFile(dir / longName);
  tooLong.SetOutputDirectory(dir / "long");
  tooLong.Convert();
  EXPECT_EQ(tooLong.Status(), 9);
  EXPECT_FALSE(std::filesystem::exists(dir / "long"));

  Renderer badType;
  // Output type 9 is not among the known formats, so the run fails with 2.
  Prepare(badType, 9);
  badType.Convert();
  EXPECT_EQ(badType.Status(), 2);

  // The output folder's name is taken by a file, which stays as it was.
  const std::string before = testsupport::ReadAll(dir / "doc.pdf");
  Renderer blocked;
  blocked.AddSourceFile(dir / "doc.pdf");
  // The output folder path names an existing file.
  blocked.SetOutputDirectory(dir / "doc.pdf");
  blocked.Convert();
  EXPECT_EQ(blocked.Status(), 2);
  EXPECT_EQ(testsupport::ReadAll(dir / "doc.pdf"), before);
}

TEST_F(RenderTest, BadSourcesEndWithAStatus) {
  testsupport::WriteAll(dir / "zero.pdf", "");
  testsupport::WriteAll(dir / "words.pdf", "not a pdf at all");
  testsupport::WriteTextPdf(dir / "long.pdf", 30);
  testsupport::Truncate(dir / "long.pdf", dir / "cut.pdf", 0.4);
  testsupport::Encrypt(dir / "doc.pdf", dir / "locked.pdf", "u", "o", true);
  // Each source is unreadable or locked with no password given, and each ends with status 2 and no
  // folder.
  for (const std::string name : {"zero.pdf", "words.pdf", "missing.pdf", "locked.pdf"}) {
    SCOPED_TRACE(name);
    Renderer renderer;
    renderer.AddSourceFile(dir / name);
    renderer.SetOutputDirectory(dir / "bad");
    renderer.Convert();
    EXPECT_EQ(renderer.Status(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
  }
  // A truncated file either converts what survived or fails whole.
  Renderer cut;
  cut.AddSourceFile(dir / "cut.pdf");
  cut.SetOutputDirectory(dir / "cut");
  cut.Convert();
  if (cut.Status() != 0) {
    // A failed truncated file may report 2 or 10, and in either case it leaves no folder.
    EXPECT_TRUE(cut.Status() == 2 || cut.Status() == 10) << cut.Status();
    EXPECT_FALSE(std::filesystem::exists(dir / "cut"));
  } else {
    EXPECT_EQ(dir.List("cut").size(), cut.Result().GetPaths().size());
  }
}

TEST(RenderLimits, HugePageIsRenderedBelowThePixelCap) {
  testsupport::TestDir dir;
  // A page far larger than the default one.
  testsupport::WritePdf(dir / "poster.pdf", {{"big", {}, false}}, {}, 14400, 14400);
  testsupport::LogCapture log;
  Renderer renderer;
  renderer.AddSourceFile(dir / "poster.pdf");
  renderer.SetOutputDirectory(dir / "out");
  renderer.Convert();
  ASSERT_EQ(renderer.Status(), 0);
  const auto header = testsupport::ReadImageHeader(renderer.Result().GetPaths().at(0));
  // The cap is 40,000,000 pixels; a square page at the cap is at most about 6324 px on a side.
  EXPECT_LE(static_cast<long long>(header.width) * header.height, 40'000'000);
  EXPECT_GT(header.width, 5000);
  // The cap is met by lowering the resolution below 150 dpi rather than by shrinking the image
  // below 5000 px wide.
  EXPECT_LT(header.dpi, 150);
  EXPECT_TRUE(log.Contains("exceeds the cap"));
  // Exactly one warning event, carrying the cap message; since threads records warnings too, the
  // loop below checks that they also arrive on the calling thread.
  ASSERT_EQ(renderer.warnings.size(), 1u);
  EXPECT_NE(renderer.warnings[0].find("exceeds the cap"), std::string::npos);
  for (const auto& thread : renderer.threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

}  // namespace
