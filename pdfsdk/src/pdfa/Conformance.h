#pragma once
// What makes a file PDF/A-2B that can be seen from outside a validator: the
// identification in the XMP metadata, an output intent with its profile,
// every font embedded, no encryption.
#include <string>

namespace PdfSdk::PdfA {

struct Conformance {
  bool opened = false;
  int part = 0;               // pdfaid:part of the XMP metadata, 0 when none
  std::string conformance;    // pdfaid:conformance ("B")
  bool outputIntent = false;  // a GTS_PDFA1 intent with a destination profile
  int fontsNotEmbedded = 0;
  bool encrypted = false;

  bool IsPdfA2B() const {
    return opened && part == 2 && (conformance == "B" || conformance == "b") && outputIntent &&
           fontsNotEmbedded == 0 && !encrypted;
  }
  std::string Describe() const;
};

// Never throws; a file that does not open gives opened = false.
Conformance Inspect(const std::string& path, const std::string& password = {});

}  // namespace PdfSdk::PdfA
