#pragma once
// Advance widths of the faces a reader sets text in when a document names
// Times New Roman, Arial or Courier New (or a face made to their metrics),
// taken from the standard PDF faces, which share those metrics.
#include <string>

namespace PdfSdk::Model {

// The advance of utf8 set in family at a size of 1 (ems): the sum of its
// characters' advances. Negative when the family's widths are not known or a
// character is outside the Latin, punctuation and ligature ranges.
float StandardAdvance(const std::string& family, bool bold, bool italic, const std::string& utf8);

}  // namespace PdfSdk::Model
