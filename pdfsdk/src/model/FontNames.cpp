#include "model/FontNames.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace PdfSdk::Model {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool Contains(const std::string& haystack, const char* needle) {
  return haystack.find(needle) != std::string::npos;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() > suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The base-14 names and a few PostScript names whose family differs from a
// plain reading of the name.
const std::pair<const char*, const char*> kKnown[] = {
    {"helvetica", "Arial"},
    {"arial", "Arial"},
    {"times", "Times New Roman"},
    {"timesnewroman", "Times New Roman"},
    {"courier", "Courier New"},
    {"couriernew", "Courier New"},
    {"symbol", "Symbol"},
    {"zapfdingbats", "Wingdings"},
    {"microsoftyahei", "Microsoft YaHei"},
    {"simsun", "SimSun"},
    {"simhei", "SimHei"},
    {"ms-mincho", "MS Mincho"},
    {"ms-gothic", "MS Gothic"},
    {"arialnarrow", "Arial Narrow"},
    {"dejavusans", "DejaVu Sans"},
    {"dejavuserif", "DejaVu Serif"},
    {"dejavusansmono", "DejaVu Sans Mono"},
    {"kaiti", "KaiTi"},
    {"fangsong", "FangSong"},
    {"stsong", "STSong"},
    {"mingliu", "MingLiU"},
    {"pmingliu", "PMingLiU"},
    {"malgungothic", "Malgun Gothic"},
};

// "TimesNewRoman" -> "Times New Roman"; runs of capitals stay together.
std::string SplitCamelCase(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(s[i - 1]))) out += ' ';
    out += s[i];
  }
  return out;
}

std::string FamilyOf(const std::string& name) {
  std::string base = name.substr(0, name.find_first_of("-,"));
  for (const char* suffix : {"PSMT", "PS", "MT"}) {
    if (EndsWith(base, suffix)) {
      base.resize(base.size() - std::char_traits<char>::length(suffix));
      break;
    }
  }
  const std::string key = Lower(base);
  for (const auto& [known, family] : kKnown)
    if (key == known || Lower(name) == known) return family;
  if (base.empty()) return "Times New Roman";
  // PostScript names drop the blanks of the family: "LiberationSerif".
  return SplitCamelCase(base);
}

}  // namespace

Font DescribeFont(const std::string& name, bool bold, bool italic, bool monospace, bool serif) {
  Font f;
  f.name = name;
  f.family = FamilyOf(name);
  // Only the style part after the family counts ("Arial-Bold", "ArialBold");
  // a family may begin with a style word ("Boldini" is not bold).
  const auto dash = name.find_first_of("-,");
  const std::string style = Lower(dash != std::string::npos ? name.substr(dash)
                                  : name.empty()            ? name
                                                            : name.substr(1));
  f.bold = bold || Contains(style, "bold") || Contains(style, "black") ||
           Contains(style, "heavy") || Contains(style, "demi") || Contains(style, "semibold");
  f.italic =
      italic || Contains(style, "italic") || Contains(style, "oblique") || EndsWith(style, "-it");
  const std::string lower = Lower(name);
  f.monospace = monospace || Contains(lower, "courier") || Contains(lower, "mono") ||
                Contains(lower, "consolas") || Contains(lower, "cmtt") ||
                Contains(lower, "typewriter") || Contains(lower, "inconsolata");
  f.serif = serif || Contains(lower, "times") || Contains(lower, "serif");
  return f;
}

}  // namespace PdfSdk::Model
