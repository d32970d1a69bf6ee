/*
 * Keeps the document's font families in the order first met, each with a class, a 20-digit PANOSE
 * string and the East Asian script it serves, so the writers can describe every family in a font
 * table. Add fills the table from each page's fonts, and the first description of a family holds.
 * EastAsian later swaps a Latin family for a common East Asian family of the same class, and marks
 * the chosen entry with the script it was first used for. Entries lists the table with the serif
 * default always first. CharsetOf turns an entry's class and script into a Windows character set,
 * and ScriptOf scans UTF-8 text to find the script a run needs.
 */
#include "word/FontTable.h"

#include <algorithm>

#include "model/FontNames.h"

namespace PdfSdk::Word {
namespace {

using Model::FontClass;

// The desktop families that the family mapping writes for Latin fonts:
// none of them holds East Asian characters.
bool LatinOnly(const std::string& family) {
  // Matched by exact, case-sensitive string comparison, so a family spelled any other way counts
  // as able to hold East Asian text and is kept as it is.
  static const char* const kLatin[] = {"Times New Roman",
                                       "Arial",
                                       "Arial Narrow",
                                       "Courier New",
                                       "Symbol",
                                       "Wingdings",
                                       "Century Gothic",
                                       "Bookman Old Style",
                                       "Century Schoolbook",
                                       "Palatino Linotype",
                                       "Monotype Corsiva",
                                       "Cambria Math"};
  // An empty family also counts as Latin, so a run with no family still gets a common East Asian
  // family from EastAsian.
  return family.empty() ||
         std::find(std::begin(kLatin), std::end(kLatin), family) != std::end(kLatin);
}

// Picks by script first, then by class: for Japanese, sans and monospace share one family; for
// Korean and Chinese, monospace, sans and every other class (serif, symbol) get one each. Any
// script other than Japanese or Korean, None included, falls to the Chinese choices.
const char* CommonEastAsian(CjkScript script, FontClass fontClass) {
  const bool sans = fontClass == FontClass::Sans;
  const bool mono = fontClass == FontClass::Monospace;
  switch (script) {
    case CjkScript::Japanese:
      return sans || mono ? "MS Gothic" : "MS Mincho";
    case CjkScript::Korean:
      return mono ? "GulimChe" : sans ? "Malgun Gothic" : "Batang";
    default:
      return mono ? "NSimSun" : sans ? "Microsoft YaHei" : "SimSun";
  }
}

}  // namespace

// Decodes one code point at a time and stops at the first kana (Japanese) or hangul (Korean).
// Ideographs, CJK punctuation and full-width forms only set a flag, which counts once the whole
// text is read, so kana after ideographs still gives Japanese and ideographs alone give Chinese.
CjkScript ScriptOf(const std::string& utf8) {
  bool han = false;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The count of continuation bytes comes from the lead byte alone; a sequence cut short by the
    // end of the text is decoded from the bytes that are there, and the step past it ends the
    // loop.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += extra + 1;
    if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF))
      return CjkScript::Japanese;
    if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) ||
        (cp >= 0x3130 && cp <= 0x318F))
      return CjkScript::Korean;
    han = han || (cp >= 0x2E80 && cp <= 0x2FDF) || (cp >= 0x3000 && cp <= 0x303F) ||
          (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
          (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FA1F);
  }
  return han ? CjkScript::Chinese : CjkScript::None;
}

// Looks a family up by exact name and appends it when absent, with the class's standard PANOSE and
// no script. The returned reference points into entries_ and holds only until the next append.
FontEntry& FontTable::Ensure(const std::string& family, FontClass fontClass) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const FontEntry& e) { return e.family == family; });
  if (it != entries_.end()) return *it;
  entries_.push_back({family, fontClass, Model::ClassPanose(fontClass), CjkScript::None});
  return entries_.back();
}

void FontTable::Add(const Model::Page& page) {
  for (const Model::Font& font : page.fonts) {
    // Empty families are skipped, and a family already present keeps its first description,
    // whether it came from an earlier page or from EastAsian.
    if (font.family.empty() || Find(font.family) != nullptr) continue;
    FontEntry& e = Ensure(font.family, font.fontClass);
    // A PANOSE of any length other than the 20 hex digits an entry holds is ignored, leaving the
    // class's standard one that Ensure set.
    if (font.panose.size() == 20) e.panose = font.panose;
  }
}

// Linear search by exact name; the pointer is into entries_ and holds until the next append.
const FontEntry* FontTable::Find(const std::string& family) const {
  for (const FontEntry& e : entries_)
    if (e.family == family) return &e;
  return nullptr;
}

std::string FontTable::EastAsian(const std::string& family, bool monospace, CjkScript script) {
  // Text without an East Asian script keeps its family and adds nothing to the table.
  if (script == CjkScript::None) return family;
  const FontEntry* own = Find(family);
  // The class comes from the family's own entry when Add has seen it; otherwise only the monospace
  // flag is known, and anything else is taken as serif.
  const FontClass fontClass = own != nullptr ? own->fontClass
                              : monospace    ? FontClass::Monospace
                                             : FontClass::Serif;
  // Example: Korean text in "Arial", added earlier as Sans, gets the Korean sans family. The same
  // text in a family outside the Latin list keeps that family, which is then added with the class
  // found above if it is new.
  std::string chosen = LatinOnly(family) ? CommonEastAsian(script, fontClass) : family;
  FontEntry& e = Ensure(chosen, fontClass);
  // The first script a chosen family is used for holds; a later run of another script in the same
  // family does not change its character set.
  if (e.script == CjkScript::None) e.script = script;
  return chosen;
}

std::vector<FontEntry> FontTable::Entries() const {
  std::vector<FontEntry> out;
  // The default family is always first, with the serif class and standard PANOSE; an entry of the
  // same name from the pages is dropped, so its own class and PANOSE are not used.
  out.push_back(
      {"Times New Roman", FontClass::Serif, Model::ClassPanose(FontClass::Serif), CjkScript::None});
  for (const FontEntry& e : entries_)
    if (e.family != out.front().family) out.push_back(e);
  return out;
}

int CharsetOf(const FontEntry& entry) {
  // The symbol class wins over any script: a symbol family used for Chinese text still gets
  // charset 2.
  if (entry.fontClass == FontClass::Symbol) return 2;
  switch (entry.script) {
    case CjkScript::Japanese:
      return 128;
    case CjkScript::Korean:
      return 129;
    case CjkScript::Chinese:
      return 134;
    default:
      return 0;
  }
}

}  // namespace PdfSdk::Word
