#pragma once
// Small PDFs made by the tests themselves, so every expectation is known:
// text pages, images with known pixels, encryption (qpdf), damage.
#include <cstdint>
#include <string>
#include <vector>

#include "PdfBuilder.h"

namespace testsupport {

// A deterministic pattern that differs in every channel.
TestImage Pattern(int width, int height, int components, int seed);
// An alpha ramp of the image's size.
std::vector<std::uint8_t> AlphaRamp(int width, int height);

struct PageContent {
  std::string text;           // one line of Helvetica, empty for none
  std::vector<int> images;    // indices into the images given to WritePdf
  bool imagesInForm = false;  // draw them through a form XObject
};

// One page for each entry, Letter-sized (612 x 792 points) unless a size is given.
void WritePdf(const std::string& path, const std::vector<PageContent>& pages,
              const std::vector<TestImage>& images = {}, double width = 612, double height = 792);
// Pages of text only: "Page <n>" and a line of words.
void WriteTextPdf(const std::string& path, int pages);

// Encrypts with AES-256; copying allowed or not.
void Encrypt(const std::string& in, const std::string& out, const std::string& user,
             const std::string& owner, bool allowCopy);

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& data);
// The first fraction of the file.
void Truncate(const std::string& in, const std::string& out, double fraction);
// Shifts every cross-reference offset so a reader has to rebuild the table.
void BreakXref(const std::string& in, const std::string& out);

}  // namespace testsupport
