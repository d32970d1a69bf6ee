/*
 * Builds the benchmark corpus from generated pixels. Photo makes deterministic, noisy,
 * photograph-like pixels from a seed; Jpeg encodes RGB pixels with TurboJPEG; Image wraps bytes as
 * an image XObject stream; AddImagePage appends a page that draws it. MakeCorpus writes
 * photos.pdf, one page per image, cycling through two JPEG pages, an RGB image with a gray soft
 * mask and a gray image, then writes the separate photo-N.jpg files for image-to-PDF runs.
 */
#include <turbojpeg.h>
#include <zlib.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>

#include "Bench.h"

namespace bench {
namespace {

using Object = QPDFObjectHandle;

// Smooth shapes with sensor-like noise: compresses like a photograph.
std::vector<std::uint8_t> Photo(int w, int h, int components, unsigned seed) {
  // The same seed always gives the same pixels, so corpora can be rebuilt identically.
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, 6);
  std::vector<std::uint8_t> pixels(std::size_t(w) * h * components);
  // The seed picks the wave counts: fx runs 3 to 7 and fy 2 to 4; seed 6 gives fx 4 and fy 2.
  const double fx = 3 + seed % 5, fy = 2 + seed % 3;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < components; ++c) {
        const double u = double(x) / w, v = double(y) / h;
        // Each channel is phase-shifted by c so colours vary; at u = v = 0 with c = 0 the sine is
        // 0, leaving 128 plus noise.
        double value = 128 + 70 * std::sin(fx * u * 6.28 + c) * std::cos(fy * v * 6.28 - c) +
                       40 * (u - v) + noise(random);
        // Values are clamped to 0..255 before narrowing so noise cannot wrap around.
        pixels[(std::size_t(y) * w + x) * components + c] =
            static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
      }
  return pixels;
}

std::string Jpeg(const std::vector<std::uint8_t>& pixels, int w, int h) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Pitch 0 means rows of w * 3 bytes, so the pixels must be 3-component RGB; quality 85 with
  // 4:2:0 subsampling.
  if (tjCompress2(handle, pixels.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0) != 0)
    throw std::runtime_error("JPEG encoding failed");
  std::string data(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(handle);
  return data;
}

Object Image(QPDF& pdf, int w, int h, const char* space, const std::string& data,
             const char* filter) {
  // Every image is 8 bits per component.
  Object dict = Object::parse("<< /Type /XObject /Subtype /Image /BitsPerComponent 8 >>");
  dict.replaceKey("/Width", Object::newInteger(w));
  dict.replaceKey("/Height", Object::newInteger(h));
  dict.replaceKey("/ColorSpace", Object::newName(space));
  Object stream = Object::newStream(&pdf);
  stream.replaceDict(dict);
  // A null filter stores the bytes with no /Filter entry; a named filter declares that the bytes
  // are already encoded that way.
  stream.replaceStreamData(data, filter ? Object::newName(filter) : Object::newNull(),
                           Object::newNull());
  return stream;
}

void AddImagePage(QPDF& pdf, Object image) {
  Object xobjects = Object::newDictionary();
  xobjects.replaceKey("/Im0", image);
  Object resources = Object::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  Object page = Object::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
  page.replaceKey("/Resources", resources);
  // The content stream scales the image to 540 by 400 points at (36, 300) on a 612 by 792 page.
  page.replaceKey("/Contents", Object::newStream(&pdf, "q 540 0 0 400 36 300 cm /Im0 Do Q"));
  // False appends the page at the end, so pages keep the order of the loop.
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
}

}  // namespace

void MakeCorpus(const std::string& folder, int images) {
  QPDF pdf;
  pdf.emptyPDF();
  for (int i = 0; i < images; ++i) {
    // The pattern repeats every four images; images = 5 gives JPEG, JPEG, masked RGB, gray, JPEG.
    switch (i % 4) {
      case 0:
      case 1: {  // a photograph as JPEG
        const auto pixels = Photo(1200, 900, 3, i);
        AddImagePage(pdf,
                     Image(pdf, 1200, 900, "/DeviceRGB", Jpeg(pixels, 1200, 900), "/DCTDecode"));
        break;
      }
      case 2: {  // RGB with a soft mask
        const auto pixels = Photo(800, 600, 3, i);
        // The mask gets its own seed, i + 100, so it differs from the image's pixels.
        const auto mask = Photo(800, 600, 1, i + 100);
        Object image =
            Image(pdf, 800, 600, "/DeviceRGB", std::string(pixels.begin(), pixels.end()), nullptr);
        // The mask is a separate gray image stream referenced from the image's /SMask.
        image.getDict().replaceKey("/SMask", Image(pdf, 800, 600, "/DeviceGray",
                                                   std::string(mask.begin(), mask.end()), nullptr));
        AddImagePage(pdf, image);
        break;
      }
      default: {  // a gray scan
        const auto pixels = Photo(800, 600, 1, i);
        AddImagePage(pdf, Image(pdf, 800, 600, "/DeviceGray",
                                std::string(pixels.begin(), pixels.end()), nullptr));
        break;
      }
    }
  }
  QPDFWriter writer(pdf, (folder + "/photos.pdf").c_str());
  writer.write();

  // The loose JPEGs use seeds from 1000 and are larger, 1600 by 1200.
  for (int i = 0; i < images; ++i) {
    const auto pixels = Photo(1600, 1200, 3, 1000 + i);
    // File names are 1-based: photo-1.jpg for i = 0.
    std::ofstream out(folder + "/photo-" + std::to_string(i + 1) + ".jpg", std::ios::binary);
    out << Jpeg(pixels, 1600, 1200);
  }
}

}  // namespace bench
