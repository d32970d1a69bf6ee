/*
 * Checks MergeImages of the toolkit loaded with dlopen. The first test writes eleven files in PNG,
 * JPEG, CMYK JPEG, three-page TIFF, BMP and JPEG 2000 form, merges them into one PDF and reads it
 * back with qpdf, each page against a table of size, filter, stream contents and soft mask, and
 * also checks the progress calls. The second test feeds cut, empty, oversized, non-image and
 * absent files, each after a good one, and requires a non-zero result and no output left behind.
 */
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <filesystem>

#include "ImageFiles.h"
#include "PdfFixtures.h"
#include "TestDir.h"
#include "ToolKitLoader.h"

namespace {

using testsupport::TestImage;

// One expected page. Sizes are pixels × 72 / dpi, a dpi of 0 counting as 72: rgb.png at 150 dpi is
// 64 × 72 / 150 = 30.72 pt wide, alpha.png at 96 dpi is 24 × 72 / 96 = 18 pt.
struct Expected {
  std::string file;
  int page;        // 0-based page of the output
  double widthPt;  // from the image's resolution
  double heightPt;
  std::string filter;
  bool sameBytes;           // stream byte-identical to the file
  // Null for DCT and JPX streams, which Decoded leaves encoded; those are compared byte for byte
  // through sameBytes instead.
  const TestImage* pixels;  // decoded stream equals these samples
  bool softMask;
};

std::string Raw(QPDFObjectHandle image) {
  auto buffer = image.getRawStreamData();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// qpdf_dl_generalized undoes Flate with its predictors but leaves DCT and JPX data as it is.
std::string Decoded(QPDFObjectHandle image) {
  auto buffer = image.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

QPDFObjectHandle PageImage(QPDFPageObjectHelper page) {
  // Every page is expected to hold its image under the resource name /Im0.
  return page.getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/Im0");
}

class MergeImagesTest : public ::testing::Test {
 protected:
  testsupport::TestDir dir;
  testsupport::ToolKitLoader kit;
};

TEST_F(MergeImagesTest, EveryFormatBecomesPagesOfItsOwnSize) {
  ASSERT_TRUE(kit);
  const TestImage rgb = testsupport::Pattern(64, 48, 3, 1);
  const TestImage gray = testsupport::Pattern(30, 20, 1, 2);
  TestImage rgba = testsupport::Pattern(24, 24, 3, 3);
  rgba.alpha = testsupport::AlphaRamp(24, 24);
  const TestImage tiff1 = testsupport::Pattern(40, 20, 3, 4);
  const TestImage tiff2 = testsupport::Pattern(10, 30, 1, 5);
  const TestImage tiff3 = testsupport::Pattern(36, 36, 3, 6);

  testsupport::WritePng(dir / "rgb.png", rgb, 150);
  testsupport::WritePng(dir / "gray.png", gray, 0);
  testsupport::WritePng(dir / "alpha.png", rgba, 96);
  testsupport::WriteJpeg(dir / "photo.jpg", rgb, 300);
  testsupport::WriteJpeg(dir / "plain.jpeg", gray, 0);
  testsupport::WriteCmykJpeg(dir / "cmyk.jpe", 16, 16);
  testsupport::WriteTiff(dir / "pages.tif", {tiff1, tiff2, tiff3}, {200, 0, 72});
  testsupport::WriteBmp(dir / "pic.bmp", rgb, 96);
  testsupport::WriteBmp(dir / "pic.dib", rgb, 0);  // no resolution: 72 dpi
  testsupport::WriteJp2(dir / "pic.jp2", rgb, false);
  testsupport::WriteJp2(dir / "pic.j2k", gray, true);

  const std::vector<std::string> files = {"rgb.png",    "gray.png", "alpha.png", "photo.jpg",
                                          "plain.jpeg", "cmyk.jpe", "pages.tif", "pic.bmp",
                                          "pic.dib",    "pic.jp2",  "pic.j2k"};
  std::vector<std::string> paths;
  for (const auto& f : files) paths.push_back(dir / f);
  // Collects one (done, total) pair per progress call through the user pointer.
  std::vector<std::pair<int, int>> calls;
  auto progress = [](int done, int total, void* user) {
    static_cast<std::vector<std::pair<int, int>>*>(user)->emplace_back(done, total);
  };
  ASSERT_EQ(kit->MergeImages(paths, dir / "all.pdf", progress, &calls), 0);
  // One call per input file, not per page: pages.tif gives three pages but one call, so 11 calls
  // against 13 pages.
  ASSERT_EQ(calls.size(), files.size());
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i], std::make_pair(int(i + 1), int(files.size())));

  const Expected expected[] = {
      {"rgb.png", 0, 64 * 72 / 150.0, 48 * 72 / 150.0, "/FlateDecode", false, &rgb, false},
      {"gray.png", 1, 30, 20, "/FlateDecode", false, &gray, false},
      {"alpha.png", 2, 18, 18, "/FlateDecode", false, &rgba, true},
      {"photo.jpg", 3, 64 * 72 / 300.0, 48 * 72 / 300.0, "/DCTDecode", true, nullptr, false},
      {"plain.jpeg", 4, 30, 20, "/DCTDecode", true, nullptr, false},
      {"cmyk.jpe", 5, 16, 16, "/DCTDecode", true, nullptr, false},
      {"pages.tif", 6, 40 * 72 / 200.0, 20 * 72 / 200.0, "/FlateDecode", false, &tiff1, false},
      {"pages.tif", 7, 10, 30, "/FlateDecode", false, &tiff2, false},
      {"pages.tif", 8, 36, 36, "/FlateDecode", false, &tiff3, false},
      {"pic.bmp", 9, 48, 36, "/FlateDecode", false, &rgb, false},
      {"pic.dib", 10, 64, 48, "/FlateDecode", false, &rgb, false},
      {"pic.jp2", 11, 64, 48, "/JPXDecode", true, nullptr, false},
      {"pic.j2k", 12, 30, 20, "/JPXDecode", true, nullptr, false},
  };
  QPDF pdf;
  pdf.processFile((dir / "all.pdf").c_str());
  const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  ASSERT_EQ(pages.size(), std::size(expected));
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.file + " page " + std::to_string(e.page));
    // Indexed by e.page, so the three TIFF entries check pages 6 to 8 in the file's own order.
    QPDFPageObjectHelper page = pages[e.page];
    auto box = page.getObjectHandle().getKey("/MediaBox").getArrayAsVector();
    // The MediaBox is taken to start at 0 0, so its upper corner is the page size.
    EXPECT_NEAR(box[2].getNumericValue(), e.widthPt, 0.01);
    EXPECT_NEAR(box[3].getNumericValue(), e.heightPt, 0.01);
    QPDFObjectHandle image = PageImage(page);
    EXPECT_EQ(image.getDict().getKey("/Filter").getName(), e.filter);
    if (e.sameBytes) {
      EXPECT_EQ(Raw(image), testsupport::ReadAll(dir / e.file));
    }
    if (e.pixels != nullptr) {
      EXPECT_EQ(Decoded(image), std::string(e.pixels->pixels.begin(), e.pixels->pixels.end()));
    }
    EXPECT_EQ(image.getDict().hasKey("/SMask"), e.softMask);
    if (e.softMask) {
      EXPECT_EQ(Decoded(image.getDict().getKey("/SMask")),
                std::string(rgba.alpha.begin(), rgba.alpha.end()));
    }
  }
  // PNG data goes in with its own predictor.
  EXPECT_EQ(PageImage(pages[0]).getDict().getKey("/DecodeParms").getKey("/Predictor").getIntValue(),
            15);
  // Besides the predictor, the stream must come out smaller than the whole PNG file, so it cannot
  // be the file stored as is.
  EXPECT_EQ(Raw(PageImage(pages[0])).size() < testsupport::ReadAll(dir / "rgb.png").size(), true);
  // Adobe CMYK JPEGs store inverted samples.
  EXPECT_EQ(PageImage(pages[5]).getDict().getKey("/Decode").unparse(), "[ 1 0 1 0 1 0 1 0 ]");
}

TEST_F(MergeImagesTest, AnUnreadableImageFailsTheWholeMerge) {
  ASSERT_TRUE(kit);
  const TestImage rgb = testsupport::Pattern(32, 32, 3, 1);
  testsupport::WritePng(dir / "good.png", rgb, 0);
  testsupport::Truncate(dir / "good.png", dir / "cut.png", 0.6);
  testsupport::WriteJpeg(dir / "good.jpg", rgb, 0);
  testsupport::Truncate(dir / "good.jpg", dir / "cut.jpg", 0.05);
  testsupport::Truncate(dir / "good.jpg", dir / "scan-cut.jpg", 0.8);  // header intact
  testsupport::WriteAll(dir / "empty.bmp", "");
  // A small file whose header declares 400 million pixels.
  testsupport::WriteBmp(dir / "huge.bmp", rgb, 0);
  std::string huge = testsupport::ReadAll(dir / "huge.bmp");
  // Overwrites the width and height fields of the BMP info header (offsets 18 and 22) while the
  // pixel data stays that of a 32 × 32 image.
  huge.replace(18, 8, std::string("\x20\x4E\0\0\x20\x4E\0\0", 8));
  testsupport::WriteAll(dir / "huge.bmp", huge);
  testsupport::WriteAll(dir / "words.tif", "no image in here");
  // Each bad file follows good.png, so the merge has already done work when it fails; still no
  // out.pdf may remain.
  for (const std::string bad : {"cut.png", "cut.jpg", "scan-cut.jpg", "empty.bmp", "huge.bmp",
                                "words.tif", "missing.png"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(kit->MergeImages({dir / "good.png", dir / bad}, dir / "out.pdf", nullptr, nullptr),
              0);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
  }
  // An empty list fails rather than giving a PDF without pages.
  EXPECT_NE(kit->MergeImages({}, dir / "out.pdf", nullptr, nullptr), 0);
  EXPECT_NE(kit->MergeImages({dir / "good.png"}, dir / "no/such/folder/out.pdf", nullptr, nullptr),
            0);
  const auto before = dir.List();
  EXPECT_EQ(kit->MergeImages({dir / "good.png"}, dir / "out.pdf", nullptr, nullptr), 0);
  // Counting every entry also catches any temporary file the merge might leave next to its output.
  EXPECT_EQ(dir.List().size(), before.size() + 1);  // the PDF and nothing else
}

}  // namespace
