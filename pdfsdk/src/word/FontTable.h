#pragma once
// The fonts a document uses, by family, with what a reader that lacks a
// family needs to stand in one of the same kind: its class, PANOSE, pitch
// and the script it is used for. Shared by the DOCX, RTF and HTML writers.
#include <cstdint>
#include <string>
#include <vector>

#include "pdfsdk/PageModel.h"

namespace PdfSdk::Word {

enum class CjkScript : std::uint8_t { None, Chinese, Japanese, Korean };

// The East Asian script text is written in: Japanese when it has kana,
// Korean when it has hangul, Chinese for other ideographs; None without any.
CjkScript ScriptOf(const std::string& utf8);

struct FontEntry {
  std::string family;
  Model::FontClass fontClass = Model::FontClass::Serif;
  std::string panose;  // 20 hex digits
  CjkScript script = CjkScript::None;
};

class FontTable {
 public:
  // The families of the page's fonts (the first description of a family holds).
  void Add(const Model::Page& page);
  const FontEntry* Find(const std::string& family) const;

  // The family for the East Asian characters of a run of text in family
  // (monospace when its class is unknown): the family itself, unless it is
  // one of the Latin desktop families, then a common East Asian family of
  // the same class. Notes the script for the table's character set.
  std::string EastAsian(const std::string& family, bool monospace, CjkScript script);

  // Every family, in the order first met; the document default first.
  std::vector<FontEntry> Entries() const;

 private:
  FontEntry& Ensure(const std::string& family, Model::FontClass fontClass);
  std::vector<FontEntry> entries_;
};

// Windows character set of an entry: 2 symbol, 128/129/134 for Japanese,
// Korean and Chinese, else 0.
int CharsetOf(const FontEntry& entry);

}  // namespace PdfSdk::Word
