/*
 * Tests image extraction (conversion type 0) from a generated PDF: each distinct embedded image is
 * written once as a PNG named after the source with a running number, and its samples and alpha
 * match the fixture exactly. SetUp writes pics.pdf from three fixture images. Extract sets the
 * source, output folder, type and password, then calls Convert. ExpectPixels reads a PNG back and
 * compares it sample by sample. Further cases cover an encrypted file that forbids copying and a
 * file with no images.
 */
#include <gtest/gtest.h>

#include "ImageFiles.h"
#include "PdfFixtures.h"
#include "Recording.h"
#include "TestDir.h"
#include "pdfsdk/Converters.h"

namespace {

using Extractor = testsupport::Recording<PdfSdk::PdfToImageConverterBase>;

class ExtractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 40 by 30 image with three components; the alpha ramp gives it a soft mask, so its PNG
    // gains a fourth channel.
    rgba = testsupport::Pattern(40, 30, 3, 1);
    rgba.alpha = testsupport::AlphaRamp(40, 30);
    gray = testsupport::Pattern(20, 10, 1, 2);
    inForm = testsupport::Pattern(16, 16, 3, 3);
    // The RGB image appears on two pages and the gray one twice, once
    // through a form: each must come out once.
    testsupport::WritePdf(dir / "pics.pdf",
                          {{"one", {0, 1}, false},
                           {"two", {0}, false},
                           {"text only", {}, false},
                           {"four", {1, 2}, true}},
                          {rgba, gray, inForm});
  }

  void Extract(Extractor& extractor, const std::string& source, const std::string& password = "") {
    extractor.AddSourceFile(dir / source);
    extractor.SetOutputDirectory(dir / "out");
    extractor.SetConversionType(0);
    extractor.SetPassword(password);
    extractor.Convert();
  }

  // The PNG holds exactly the image's samples (and its soft mask as alpha).
  static void ExpectPixels(const std::string& path, const testsupport::TestImage& image) {
    const testsupport::PngPixels png = testsupport::ReadPng(path);
    ASSERT_EQ(png.width, image.width);
    ASSERT_EQ(png.height, image.height);
    // For example, rgba has 3 components plus alpha, so 4 channels; gray has 1 component and no
    // alpha, so 1 channel.
    const int channels = image.components + (image.alpha.empty() ? 0 : 1);
    ASSERT_EQ(png.channels, channels);
    // Component c of pixel p sits at p*channels+c in the PNG but at p*components+c in the fixture;
    // alpha, when present, is the PNG's last channel.
    for (std::size_t p = 0; p < std::size_t(image.width) * image.height; ++p) {
      for (int c = 0; c < image.components; ++c)
        ASSERT_EQ(png.samples[p * channels + c], image.pixels[p * image.components + c]) << p;
      if (!image.alpha.empty()) {
        ASSERT_EQ(png.samples[p * channels + channels - 1], image.alpha[p]);
      }
    }
  }

  testsupport::TestDir dir;
  testsupport::TestImage rgba, gray, inForm;
};

TEST_F(ExtractionTest, EachImageOncePixelForPixel) {
  Extractor extractor;
  Extract(extractor, "pics.pdf");
  ASSERT_EQ(extractor.Status(), 0);
  // Three files, not five: the repeated RGB image and the gray image reached through a form are
  // each written only once, numbered in this order.
  ASSERT_EQ(extractor.Result().GetPaths(),
            (std::vector<std::string>{dir / "out/pics_image_1.png", dir / "out/pics_image_2.png",
                                      dir / "out/pics_image_3.png"}));
  ExpectPixels(dir / "out/pics_image_1.png", rgba);
  ExpectPixels(dir / "out/pics_image_2.png", gray);
  ExpectPixels(dir / "out/pics_image_3.png", inForm);
  // The last progress event reports completion.
  EXPECT_EQ(extractor.events.back().Progress, extractor.events.back().MaxProgress);
}

TEST_F(ExtractionTest, CopyProtectionWritesNothingUntilTheOwnerPasswordComes) {
  testsupport::Encrypt(dir / "pics.pdf", dir / "locked.pdf", "user", "owner", false);
  testsupport::LogCapture log;
  Extractor refused;
  // The user password opens the file but does not lift the copy restriction.
  Extract(refused, "locked.pdf", "user");
  // Status 0 with no event at all: the host sees progress 0 and asks for
  // the permissions password.
  EXPECT_EQ(refused.Status(), 0);
  EXPECT_TRUE(refused.events.empty());
  EXPECT_TRUE(refused.Result().GetPaths().empty());
  // A refused run creates no output folder at all.
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  EXPECT_TRUE(log.Contains("forbids copying"));

  Extractor owner;
  Extract(owner, "locked.pdf", "owner");
  ASSERT_EQ(owner.Status(), 0);
  EXPECT_EQ(owner.Result().GetPaths().size(), 3u);
  // Files from the locked copy take its own base name, locked_image_N.
  ExpectPixels(dir / "out/locked_image_1.png", rgba);
}

TEST_F(ExtractionTest, NoImagesFinishesWithoutAFolder) {
  testsupport::WriteTextPdf(dir / "plain.pdf", 2);
  Extractor extractor;
  Extract(extractor, "plain.pdf");
  EXPECT_EQ(extractor.Status(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  ASSERT_FALSE(extractor.events.empty());
  // Even with nothing to write, the run ends with an event that reports completion.
  EXPECT_EQ(extractor.events.back().Progress, extractor.events.back().MaxProgress);
}

}  // namespace
