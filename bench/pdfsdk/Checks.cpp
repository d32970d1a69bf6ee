/*
 * Checks benchmark output against references. CompareExtraction lists the PNG files of two folders
 * in natural order and walks both lists together: each of our images takes the next file of theirs
 * and, when ours has alpha, also the file after it as the mask, then compares sample by sample.
 * CompareJpegStreams opens a PDF with qpdf and compares each raw /DCTDecode image stream, page by
 * page, with the given files in order. Both print a one-line summary and return the number of
 * differences, so zero means a match.
 */
#include <png.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Bench.h"

namespace bench {
namespace {

struct Pixels {
  int width = 0, height = 0, channels = 0;
  std::vector<std::uint8_t> samples;
};

Pixels ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Pixels out;
  // A file libpng cannot open yields the zero-sized Pixels, which fails the size check in
  // CompareExtraction.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // Clearing the linear flag asks libpng for 8-bit samples, so both sides compare byte by byte.
  image.format &= ~PNG_FORMAT_FLAG_LINEAR;
  out.width = image.width;
  out.height = image.height;
  out.channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
  out.samples.resize(PNG_IMAGE_SIZE(image));
  // Row stride 0 lets libpng use packed rows; a failed decode also resets to the empty Pixels.
  if (!png_image_finish_read(&image, nullptr, out.samples.data(), 0, nullptr)) out = {};
  return out;
}

// rfind(prefix, 0) == 0 is a starts-with test; an empty prefix keeps every .png file.
std::vector<std::string> PngFiles(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".png" && e.path().filename().string().rfind(prefix, 0) == 0)
      files.push_back(e.path().string());
  // Shorter names sort first so numbered files come in numeric order: "img-9.png" before
  // "img-10.png".
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return files;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// pdfimages writes an image and, right after it, its soft mask; ours carry
// the mask as alpha.
int CompareExtraction(const std::string& ours, const std::string& theirs) {
  const auto mine = PngFiles(ours, "");
  const auto others = PngFiles(theirs, "");
  std::size_t next = 0;
  int differing = 0;
  for (const std::string& file : mine) {
    const Pixels a = ReadPng(file);
    // Alpha channels are split off: 2 (gray plus alpha) gives 1 colour channel and 4 (RGBA) gives
    // 3; 1 and 3 stay as they are.
    const int colors = a.channels == 2 || a.channels == 4 ? a.channels - 1 : a.channels;
    // Their list is consumed by its own cursor; when it runs out the empty Pixels makes this image
    // differ.
    const Pixels color = next < others.size() ? ReadPng(others[next++]) : Pixels{};
    Pixels mask;
    // Only images with alpha consume a second file, the "-smask" one that follows the image.
    if (colors != a.channels && next < others.size()) mask = ReadPng(others[next++]);
    bool same = color.width == a.width && color.height == a.height && color.channels == colors;
    // The loop stops at the first differing sample.
    for (std::size_t p = 0; same && p < std::size_t(a.width) * a.height; ++p) {
      for (int c = 0; c < colors; ++c)
        same = same && a.samples[p * a.channels + c] == color.samples[p * colors + c];
      // Our alpha sample at pixel p is matched with sample p of the one-channel mask; the size
      // test guards a missing or smaller mask.
      if (colors != a.channels)
        same = same && mask.samples.size() > p &&
               a.samples[p * a.channels + colors] == mask.samples[p];
    }
    if (!same) {
      ++differing;
      std::cout << "differs: " << file << "\n";
    }
  }
  std::cout << mine.size() << " images compared, " << differing << " differ\n";
  return differing;
}

int CompareJpegStreams(const std::string& pdfPath, const std::vector<std::string>& jpegs) {
  QPDF pdf;
  pdf.processFile(pdfPath.c_str());
  std::size_t i = 0;
  int differing = 0;
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    for (auto& [name, image] : page.getImages()) {
      // Only a /Filter that unparses to exactly /DCTDecode counts.
      if (image.getDict().getKey("/Filter").unparse() != "/DCTDecode") continue;
      // The raw stream is the JPEG as embedded, not decoded pixels, so a byte-for-byte match means
      // the file passed through unchanged.
      auto raw = image.getRawStreamData();
      const std::string data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
      // PDF streams beyond the list of files count as differing.
      if (i >= jpegs.size() || data != ReadAll(jpegs[i])) ++differing;
      ++i;
    }
  }
  // Fewer streams than files adds one more difference.
  if (i != jpegs.size()) ++differing;
  std::cout << pdfPath << ": " << i << " JPEG streams, " << differing << " not byte-identical\n";
  return differing;
}

}  // namespace bench
