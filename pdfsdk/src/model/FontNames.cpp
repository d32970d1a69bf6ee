/*
 * Turns what a PDF and its font program say about a font into a Font record: family, class, PANOSE
 * and style flags. DescribeFont tries these in order: TeX file names; the known-family table,
 * matched by prefix of the name's key; the same table matched by the program's own family; the
 * program family as given; and finally the base PostScript name or a class's typical family. The
 * class comes from the matched table row or else from name fragments, PANOSE bytes and the serif
 * flag. Bold and italic combine the descriptor flags, TeX shape letters and words in the style
 * part of the name.
 */
#include "model/FontNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace PdfSdk::Model {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Lower case without blanks, '-' and '_': "Liberation Serif" and
// "LiberationSerif-Bold" compare by their start.
std::string Key(const std::string& s) {
  // Example: "LiberationSerif-Bold" and "Liberation Serif Bold" both give "liberationserifbold",
  // so a row keyed "liberationserif" matches either.
  std::string out;
  for (unsigned char c : s)
    if (c != ' ' && c != '-' && c != '_') out += static_cast<char>(std::tolower(c));
  return out;
}

bool Contains(const std::string& haystack, const char* needle) {
  return haystack.find(needle) != std::string::npos;
}

template <size_t N>
bool ContainsAny(const std::string& haystack, const char* const (&needles)[N]) {
  return std::any_of(std::begin(needles), std::end(needles),
                     [&](const char* n) { return Contains(haystack, n); });
}

// The string must be strictly longer than the suffix, so a base that is only "MT" or "PS" keeps it
// in BaseName.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() > suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Known {
  const char* key;  // start of the name's key
  const char* family;
  FontClass fontClass;
};

constexpr FontClass kSerif = FontClass::Serif;
constexpr FontClass kSans = FontClass::Sans;
constexpr FontClass kMono = FontClass::Monospace;
constexpr FontClass kSymbol = FontClass::Symbol;

// Families known by another name than a plain reading of the PostScript name
// gives: the PostScript base fonts and their URW and TeX Gyre clones, which
// stand for the desktop families every word processor has, and families
// whose PostScript names drop the blanks. Longer keys come before the keys
// they start with.
const Known kKnown[] = {
    // PostScript base fonts and their clones.
    {"helveticanarrow", "Arial Narrow", kSans},
    {"nimbussansnarrow", "Arial Narrow", kSans},
    {"helvetica", "Arial", kSans},
    {"nimbussans", "Arial", kSans},
    {"texgyreheros", "Arial", kSans},
    {"timesnewroman", "Times New Roman", kSerif},
    {"times", "Times New Roman", kSerif},
    {"nimbusrom", "Times New Roman", kSerif},
    {"texgyretermes", "Times New Roman", kSerif},
    {"couriernew", "Courier New", kMono},
    {"courier", "Courier New", kMono},
    {"nimbusmon", "Courier New", kMono},
    {"texgyrecursor", "Courier New", kMono},
    {"standardsym", "Symbol", kSymbol},
    {"symbol", "Symbol", kSymbol},
    {"zapfdingbats", "Wingdings", kSymbol},
    {"dingbats", "Wingdings", kSymbol},
    {"d050000l", "Wingdings", kSymbol},
    {"itcavantgarde", "Century Gothic", kSans},
    {"avantgarde", "Century Gothic", kSans},
    {"urwgothic", "Century Gothic", kSans},
    {"texgyreadventor", "Century Gothic", kSans},
    {"itcbookman", "Bookman Old Style", kSerif},
    {"bookmanoldstyle", "Bookman Old Style", kSerif},
    {"bookman", "Bookman Old Style", kSerif},
    {"urwbookman", "Bookman Old Style", kSerif},
    {"texgyrebonum", "Bookman Old Style", kSerif},
    {"newcenturyschlbk", "Century Schoolbook", kSerif},
    {"centuryschoolbook", "Century Schoolbook", kSerif},
    {"centuryschl", "Century Schoolbook", kSerif},
    {"c059", "Century Schoolbook", kSerif},
    {"texgyreschola", "Century Schoolbook", kSerif},
    {"palatinolinotype", "Palatino Linotype", kSerif},
    {"palatino", "Palatino Linotype", kSerif},
    {"urwpalladio", "Palatino Linotype", kSerif},
    {"p052", "Palatino Linotype", kSerif},
    {"texgyrepagella", "Palatino Linotype", kSerif},
    {"itczapfchancery", "Monotype Corsiva", kSerif},
    {"zapfchancery", "Monotype Corsiva", kSerif},
    {"urwchancery", "Monotype Corsiva", kSerif},
    {"z003", "Monotype Corsiva", kSerif},
    {"texgyrechorus", "Monotype Corsiva", kSerif},
    // TeX families whose program names them as such.
    {"latinmodernmono", "Courier New", kMono},
    {"latinmodernsans", "Arial", kSans},
    {"latinmodernmath", "Cambria Math", kSerif},
    {"latinmodern", "Times New Roman", kSerif},
    {"cmuserif", "Times New Roman", kSerif},
    {"cmusansserif", "Arial", kSans},
    {"cmutypewriter", "Courier New", kMono},
    {"cmuconcrete", "Times New Roman", kSerif},
    {"cmubright", "Arial", kSans},
    {"texpalladio", "Palatino Linotype", kSerif},
    {"berasansmono", "Courier New", kMono},
    {"beramono", "Courier New", kMono},
    {"berasans", "Arial", kSans},
    {"beraserif", "Times New Roman", kSerif},
    {"inconsolata", "Courier New", kMono},
    // Desktop families whose PostScript names drop the blanks.
    {"arialnarrow", "Arial Narrow", kSans},
    {"arialblack", "Arial Black", kSans},
    {"arialunicodems", "Arial Unicode MS", kSans},
    {"arial", "Arial", kSans},
    {"comicsansms", "Comic Sans MS", kSans},
    {"trebuchetms", "Trebuchet MS", kSans},
    {"segoeui", "Segoe UI", kSans},
    {"bookantiqua", "Book Antiqua", kSerif},
    {"centurygothic", "Century Gothic", kSans},
    {"lucidaconsole", "Lucida Console", kMono},
    {"lucidasansunicode", "Lucida Sans Unicode", kSans},
    {"liberationsansnarrow", "Liberation Sans Narrow", kSans},
    {"liberationsans", "Liberation Sans", kSans},
    {"liberationserif", "Liberation Serif", kSerif},
    {"liberationmono", "Liberation Mono", kMono},
    {"dejavusansmono", "DejaVu Sans Mono", kMono},
    {"dejavusanscondensed", "DejaVu Sans Condensed", kSans},
    {"dejavusans", "DejaVu Sans", kSans},
    {"dejavuserifcondensed", "DejaVu Serif Condensed", kSerif},
    {"dejavuserif", "DejaVu Serif", kSerif},
    // East Asian families.
    {"microsoftyahei", "Microsoft YaHei", kSans},
    {"microsoftjhenghei", "Microsoft JhengHei", kSans},
    {"nsimsun", "NSimSun", kSerif},
    {"simsun", "SimSun", kSerif},
    {"simhei", "SimHei", kSans},
    {"kaiti", "KaiTi", kSerif},
    {"fangsong", "FangSong", kSerif},
    {"stsong", "STSong", kSerif},
    {"pmingliu", "PMingLiU", kSerif},
    {"mingliu", "MingLiU", kSerif},
    {"mspmincho", "MS PMincho", kSerif},
    {"msmincho", "MS Mincho", kSerif},
    {"mspgothic", "MS PGothic", kSans},
    {"msgothic", "MS Gothic", kSans},
    {"malgungothic", "Malgun Gothic", kSans},
    {"yugothic", "Yu Gothic", kSans},
    {"wenquanyimicroheimono", "WenQuanYi Micro Hei Mono", kMono},
    {"wenquanyimicrohei", "WenQuanYi Micro Hei", kSans},
    {"wenquanyizenhei", "WenQuanYi Zen Hei", kSans},
    {"notosanscjksc", "Noto Sans CJK SC", kSans},
    {"notosanscjktc", "Noto Sans CJK TC", kSans},
    {"notosanscjkjp", "Noto Sans CJK JP", kSans},
    {"notosanscjkkr", "Noto Sans CJK KR", kSans},
    {"notoserifcjksc", "Noto Serif CJK SC", kSerif},
    {"notoserifcjktc", "Noto Serif CJK TC", kSerif},
    {"notoserifcjkjp", "Noto Serif CJK JP", kSerif},
    {"notoserifcjkkr", "Noto Serif CJK KR", kSerif},
};

// The first row whose key starts the given key wins, which is why longer keys precede their own
// prefixes. "helveticanarrowbold" stops at "helveticanarrow" before it reaches "helvetica". An
// empty key never matches.
const Known* FindKnown(const std::string& key) {
  if (key.empty()) return nullptr;
  for (const Known& k : kKnown)
    if (key.compare(0, std::strlen(k.key), k.key) == 0) return &k;
  return nullptr;
}

// TeX's own fonts by their file names: Computer Modern ("CMR10", "CMTT12",
// "CMSSBX10"), the EC and CM-Super fonts ("ECRM1000", "SFTT1095") and Latin
// Modern ("LMRoman10-Regular", "LMMono10-Regular").
// bold and italic come from the shape letters ("bx", "sl", "ti").
const Known* FindTex(const std::string& key, bool& bold, bool& italic) {
  // These are function-local statics, so the returned pointers outlive the call. Their empty keys
  // are never compared.
  static const Known kRoman = {"", "Times New Roman", kSerif};
  static const Known kSansFont = {"", "Arial", kSans};
  static const Known kTypewriter = {"", "Courier New", kMono};
  static const Known kMath = {"", "Cambria Math", kSerif};
  // Any key starting with "lm" is decided here and never tried as Computer Modern. The math-symbol
  // and math-extension stems are checked before the shorter "lmmath", which would otherwise send
  // them to the roman row. Example: "lmroman10" gives Times New Roman, with bold and italic left
  // unset.
  if (key.rfind("lm", 0) == 0) {
    if (key.rfind("lmmono", 0) == 0 || key.rfind("lmtypewriter", 0) == 0) return &kTypewriter;
    if (key.rfind("lmsans", 0) == 0) return &kSansFont;
    if (key.rfind("lmmathsymbols", 0) == 0 || key.rfind("lmmathextension", 0) == 0) return &kMath;
    if (key.rfind("lmroman", 0) == 0 || key.rfind("lmmath", 0) == 0) return &kRoman;
    return nullptr;
  }
  // The two AMS symbol font stems count as math whatever follows them.
  for (const char* math : {"msam", "msbm"})
    if (key.rfind(math, 0) == 0) return &kMath;
  if (key.size() < 4) return nullptr;
  const std::string prefix = key.substr(0, 2);
  if (prefix != "cm" && prefix != "ec" && prefix != "tc" && prefix != "sf") return nullptr;
  size_t end = 2;
  while (end < key.size() && std::islower(static_cast<unsigned char>(key[end]))) ++end;
  // The shape is the lowercase run after the two-letter prefix, and it must be non-empty and
  // followed by a digit. "cmbx12" gives shape "bx", while "cmr" and "cm10" give nullptr.
  if (end == 2 || end == key.size() || !std::isdigit(static_cast<unsigned char>(key[end])))
    return nullptr;
  const std::string shape = key.substr(2, end - 2);
  // Example: "cmssbx10" has shape "ssbx", so it is bold through "bx", not italic, and Arial
  // because the shape starts with "ss". "cmmi10" is italic through the exact shape "mi" and stays
  // roman. "sftt1095" is typewriter.
  bold = shape.find("bx") != std::string::npos || shape[0] == 'b';
  italic = shape.find("ti") != std::string::npos || shape.find("sl") != std::string::npos ||
           shape.find("it") != std::string::npos || shape == "mi";
  if (shape == "tt" || shape == "sltt" || shape == "itt" || shape == "tcsc" || shape == "vtt")
    return &kTypewriter;
  if (shape.rfind("ss", 0) == 0) return &kSansFont;
  if (shape == "sy" || shape == "bsy" || shape == "ex") return &kMath;
  return &kRoman;
}

// Fragments of CJK family names. Its only use is to keep the monospace flag from forcing the
// Monospace class for such names; the fragment lists in ClassOfName still can.
bool CjkName(const std::string& key) {
  static const char* const kParts[] = {
      "song",      "ming",      "mincho", "hei",       "kaiti",     "batang",   "gulim",
      "dotum",     "meiryo",    "malgun", "cjk",       "wenquanyi", "fallback", "sourcehan",
      "hiragino",  "yugoth",    "yumin",  "kozuka",    "kozmin",    "kozgo",    "heisei",
      "msgothic",  "mspgothic", "ryumin", "gothicbbb", "nanum",     "takao",    "vlgothic",
      "vlpgothic", "ukai",      "uming",  "arphic"};
  return ContainsAny(key, kParts);
}

// Tests run in a fixed order and the first hit wins: symbol fragments, then mono fragments or the
// monospace flag, then sans, serif, PANOSE and finally the serif flag. So "notosansmono" is
// Monospace before "sans" is tried. key joins the name's and the program family's keys with a
// blank, and since Key strips blanks, no fragment can match across the join.
FontClass ClassOfName(const FontFacts& facts, const std::string& key) {
  static const char* const kSymbolParts[] = {"symbol",  "wingding", "webding",
                                             "dingbat", "mtextra",  "marlett"};
  static const char* const kMonoParts[] = {"mono",     "courier", "consol", "typewriter",
                                           "menlo",    "monaco",  "cmtt",   "sourcecode",
                                           "fixedsys", "terminal"};
  static const char* const kSansParts[] = {
      "sans",   "gothic",    "grotesk",      "grotesque", "arial",    "helvet",   "verdana",
      "tahoma", "calibri",   "segoe",        "trebuchet", "frutiger", "univers",  "futura",
      "gill",   "myriad",    "lucidagrande", "candara",   "corbel",   "franklin", "roboto",
      "ubuntu", "cantarell", "hei",          "dotum",     "gulim",    "malgun",   "meiryo",
      "swiss",  "optima",    "geneva"};
  static const char* const kSerifParts[] = {
      "serif",   "roman",      "times",       "song",    "ming",     "mincho",   "batang",
      "kai",     "garamond",   "georgia",     "cambria", "palatino", "palladio", "book",
      "century", "minion",     "baskerville", "caslon",  "bodoni",   "charter",  "didot",
      "utopia",  "constantia", "sabon",       "plantin", "perpetua", "bembo",    "janson",
      "goudy",   "antiqua",    "libertine",   "charis",  "gentium",  "crimson"};
  if (ContainsAny(key, kSymbolParts)) return FontClass::Symbol;
  if (ContainsAny(key, kMonoParts) || (facts.monospace && !CjkName(key)))
    return FontClass::Monospace;
  if (ContainsAny(key, kSansParts)) return FontClass::Sans;
  if (ContainsAny(key, kSerifParts)) return FontClass::Serif;
  // PANOSE: family kind, then serif style (11 to 13 are the sans styles).
  if (facts.panose.size() == 20) {
    const int kind = std::stoi(facts.panose.substr(0, 2), nullptr, 16);
    const int serifStyle = std::stoi(facts.panose.substr(2, 2), nullptr, 16);
    const int proportion = std::stoi(facts.panose.substr(6, 2), nullptr, 16);
    if (kind == 5) return FontClass::Symbol;
    if (kind == 2 && proportion == 9) return FontClass::Monospace;
    if (kind == 2 && serifStyle >= 11 && serifStyle <= 13) return FontClass::Sans;
    if (kind == 2 && serifStyle >= 2) return FontClass::Serif;
  }
  return facts.serif ? FontClass::Serif : FontClass::Sans;
}

// The PostScript name without its style part and maker's suffix:
// "TimesNewRomanPS-BoldMT" -> "TimesNewRoman", "Calibri,Bold" -> "Calibri".
std::string BaseName(const std::string& name) {
  // Only the first matching suffix is removed, and "PSMT" is tried before "MT". So
  // "TimesNewRomanPSMT" becomes "TimesNewRoman", not "TimesNewRomanPS". With no '-' or ',' the
  // whole name is the base, and a name starting with one gives an empty base.
  std::string base = name.substr(0, name.find_first_of("-,"));
  for (const char* suffix : {"PSMT", "PS", "MT"}) {
    if (EndsWith(base, suffix)) {
      base.resize(base.size() - std::strlen(suffix));
      break;
    }
  }
  return base;
}

// A family name a program gives that is worth writing: printable, and not
// merely its PostScript name again (programs without a family record).
bool UsableFamily(const std::string& family, const std::string& name) {
  // "unknown" is rejected in any case. Control bytes and DEL reject the family, but bytes above
  // 0x7F pass, so UTF-8 names are kept. A family equal to the PostScript name is rejected only
  // when it has no blank but does have '-' or ',': "Foo-Bold" given as both is dropped, while
  // "Foo" is kept.
  if (family.empty() || Lower(family) == "unknown") return false;
  if (!std::all_of(family.begin(), family.end(),
                   [](unsigned char c) { return c >= 0x20 && c != 0x7F; }))
    return false;
  return !(family == name && family.find(' ') == std::string::npos &&
           family.find_first_of("-,") != std::string::npos);
}

// The desktop family typical of each class, and its PANOSE.
struct ClassFace {
  const char* family;
  const char* panose;
};

// Anything not Sans, Monospace or Symbol gets the serif face, Serif included. The faces are
// statics, so the reference and its PANOSE pointer stay valid after return.
const ClassFace& FaceOfClass(FontClass fontClass) {
  static const ClassFace kSerifFace{"Times New Roman", "02020603050405020304"};
  static const ClassFace kSansFace{"Arial", "020B0604020202020204"};
  static const ClassFace kMonoFace{"Courier New", "02070309020205020404"};
  static const ClassFace kSymbolFace{"Symbol", "05050102010706020507"};
  switch (fontClass) {
    case FontClass::Sans:
      return kSansFace;
    case FontClass::Monospace:
      return kMonoFace;
    case FontClass::Symbol:
      return kSymbolFace;
    default:
      return kSerifFace;
  }
}

}  // namespace

const char* ClassPanose(FontClass fontClass) { return FaceOfClass(fontClass).panose; }

// Example: name "Arial-BoldMT" with program family "Arial". The base "Arial" is no TeX name, and
// the name key "arialboldmt" passes the Arial Narrow, Black and Unicode rows to reach "arial".
// That gives family Arial, class Sans and the Sans class PANOSE, and the style "-boldmt" makes it
// bold.
Font DescribeFont(const FontFacts& facts) {
  const std::string& name = facts.name;
  Font f;
  f.name = name;
  const std::string base = BaseName(name);
  bool texBold = false, texItalic = false;
  // The TeX test uses the base's key, so "LMRoman10-Regular" is checked as "lmroman10". texBold
  // and texItalic change only when a Computer Modern style name reaches the shape test.
  const Known* known = FindTex(Key(base), texBold, texItalic);
  if (known == nullptr) known = FindKnown(Key(name));
  if (known == nullptr) known = FindKnown(Key(facts.programFamily));
  const bool ownFamily = known == nullptr && UsableFamily(facts.programFamily, name);
  f.fontClass = known != nullptr ? known->fontClass
                                 : ClassOfName(facts, Key(name) + " " + Key(facts.programFamily));
  // The base name is the last resort, and the class face is used when the base is empty. Example:
  // an empty name with no program family and the serif flag set gives class key " ", which matches
  // no fragment and has no PANOSE, so the result is Serif and Times New Roman.
  if (known != nullptr)
    f.family = known->family;
  else if (ownFamily)
    f.family = facts.programFamily;
  else
    f.family = base.empty() ? FaceOfClass(f.fontClass).family : base;
  // The program's PANOSE describes its own family only.
  f.panose = ownFamily && facts.panose.size() == 20 ? facts.panose : ClassPanose(f.fontClass);

  // Only the style part after the family counts ("Arial-Bold", "ArialBold");
  // a family may begin with a style word ("Boldini" is not bold).
  const auto dash = name.find_first_of("-,");
  // The style starts at the first '-' or ','. Without one, all but the first character is used, so
  // "ArialBold" yields "rialbold", which is bold. "Arial,BoldItalic" yields ",bolditalic", which
  // is bold and italic. An empty name gives an empty style.
  const std::string style = Lower(dash != std::string::npos ? name.substr(dash)
                                  : name.empty()            ? name
                                                            : name.substr(1));
  f.bold = facts.bold || texBold || Contains(style, "bold") || Contains(style, "black") ||
           Contains(style, "heavy") || Contains(style, "demi") || Contains(style, "semibold");
  f.italic = facts.italic || texItalic || Contains(style, "italic") || Contains(style, "oblique") ||
             EndsWith(style, "-it");
  // The monospace flag is kept even when the class is not Monospace. serif, however, follows only
  // the class and overrides the incoming serif flag.
  f.monospace = facts.monospace || f.fontClass == FontClass::Monospace;
  f.serif = f.fontClass == FontClass::Serif;
  return f;
}

// With no program family or PANOSE, the program-family lookup sees an empty key, and the class
// PANOSE is always used.
Font DescribeFont(const std::string& name, bool bold, bool italic, bool monospace, bool serif) {
  FontFacts facts;
  facts.name = name;
  facts.bold = bold;
  facts.italic = italic;
  facts.monospace = monospace;
  facts.serif = serif;
  return DescribeFont(facts);
}

}  // namespace PdfSdk::Model
