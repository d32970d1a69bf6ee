/*
 * Recognises numbers as tables print them and gives each a value and a format code. StripAffixes
 * peels blanks, parentheses, sign, plus, one currency sign and a trailing percent into Affixes.
 * What is left must read either as scientific notation or, through ReadDigits, as grouped or plain
 * digits with one decimal mark. ParseNumber then applies percent and sign to the value, and wraps
 * the digit pattern with the quoted currency and a parenthesised negative section.
 * DecimalCommaVote parses the same text both ways.
 */
#include "sheet/Numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace PdfSdk::Sheet {
namespace {

struct Affixes {
  std::string prefix, suffix;  // currency signs as printed, with their blanks
  bool percent = false;
  bool spacedPercent = false;  // "12.5 %"
  bool negative = false;
  bool parentheses = false;
};

bool StartsWith(const std::string& s, size_t at, const char* p) {
  return s.compare(at, std::char_traits<char>::length(p), p) == 0;
}

const char* const kCurrencies[] = {"$", "€", "£", "¥"};
// These are compared as UTF-8 byte strings, so the multi-byte entries are matched and erased by
// their full length.
const char* const kBlanks[] = {" ", "\u00a0", "\u2009", "\u202f"};
const char* const kMinus[] = {"-", "−"};

// Takes the sign, parentheses, currency and percent off text, leaving the
// digits and separators; false when something else is left around them.
bool StripAffixes(std::string& s, Affixes& a) {
  auto trim = [&] {
    bool again = true;
    while (again && !s.empty()) {
      again = false;
      for (const char* b : kBlanks) {
        const size_t n = std::char_traits<char>::length(b);
        if (StartsWith(s, 0, b)) s.erase(0, n), again = true;
        if (s.size() >= n && s.compare(s.size() - n, n, b) == 0)
          s.erase(s.size() - n), again = true;
      }
    }
  };
  trim();
  // "(1,234)" is negative with parentheses. A minus inside, as in "(-5)", is not taken because
  // negative is already set, so that text then fails.
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    a.negative = a.parentheses = true;
    s = s.substr(1, s.size() - 2);
    trim();
  }
  // Two passes let sign and currency come in either order: "-$5" and "$-5" both end as 5,
  // negative, with prefix "$".
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* m : kMinus)
      if (!a.negative && StartsWith(s, 0, m)) {
        a.negative = true;
        s.erase(0, std::char_traits<char>::length(m));
        trim();
      }
    if (!s.empty() && s.front() == '+') s.erase(0, 1), trim();
    for (const char* c : kCurrencies) {
      const size_t n = std::char_traits<char>::length(c);
      if (a.prefix.empty() && a.suffix.empty() && StartsWith(s, 0, c)) {
        s.erase(0, n);
        a.prefix = c;
        // Only one ASCII space after the sign is kept in the prefix: "$ 3,000" gives prefix "$ ".
        if (!s.empty() && s.front() == ' ') a.prefix += ' ';
        trim();
      } else if (a.prefix.empty() && a.suffix.empty() && s.size() >= n &&
                 s.compare(s.size() - n, n, c) == 0) {
        s.erase(s.size() - n);
        a.suffix = c;
        if (!s.empty() && s.back() == ' ') a.suffix = " " + a.suffix;
        trim();
      }
    }
  }
  if (!s.empty() && s.back() == '%') {
    a.percent = true;
    s.pop_back();
    const size_t before = s.size();
    trim();
    // "12.5 %" leaves "12.5 " once the % is taken off; trimming that blank marks the percent as
    // spaced.
    a.spacedPercent = s.size() < before;
  }
  return !s.empty();
}

// Digits with group separators every three digits and one decimal mark.
bool ReadDigits(const std::string& s, char group, char point, std::string& plain, int& decimals,
                bool& grouped) {
  plain.clear();
  decimals = -1;
  grouped = false;
  int sinceGroup = -1;  // digits since the last group separator, -1 before the first
  int intDigits = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      plain += c;
      if (decimals >= 0) {
        ++decimals;
      } else {
        ++intDigits;
        if (sinceGroup >= 0) ++sinceGroup;
      }
      continue;
    }
    const bool blankGroup =
        group == ' ' && (c == ' ' || StartsWith(s, i, "\u00a0") || StartsWith(s, i, "\u2009") ||
                         StartsWith(s, i, "\u202f"));
    if ((c == group || blankGroup) && decimals < 0) {
      // "1,234,567" passes with three digits between separators. "12,34" fails at the end, and
      // "1234,567" fails at the separator because more than three digits come before the first
      // one.
      if (intDigits == 0 || (sinceGroup >= 0 && sinceGroup != 3) ||
          (sinceGroup < 0 && intDigits > 3))
        return false;
      sinceGroup = 0;
      grouped = true;
      // A blank separator other than a space is two or three bytes long, so the rest of its
      // sequence is skipped here.
      if (blankGroup && c != ' ') i += (StartsWith(s, i, "\u00a0") ? 1 : 2);
      continue;
    }
    if (c == point && decimals < 0) {
      if (sinceGroup >= 0 && sinceGroup != 3) return false;
      plain += '.';
      decimals = 0;
      continue;
    }
    return false;
  }
  if (sinceGroup >= 0 && sinceGroup != 3) return false;
  if (decimals == 0) return false;  // "12." is not how tables print numbers
  if (intDigits == 0 && decimals < 0) return false;
  // A code: leading zeros before other digits ("00316", "0042").
  if (intDigits > 1 && plain[0] == '0' && !grouped) return false;
  return true;
}

std::string Pattern(bool grouped, int decimals) {
  std::string p = grouped ? "#,##0" : "0";
  if (decimals > 0) p += "." + std::string(static_cast<size_t>(decimals), '0');
  return p;
}

std::string Quoted(const std::string& text) { return text.empty() ? "" : "\"" + text + "\""; }

bool ParseScientific(const std::string& s, Number& out) {
  const size_t e = s.find_first_of("eE");
  if (e == std::string::npos || e == 0 || e + 1 >= s.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || i == e ||
          ((c == '-' || c == '+') && i == e + 1)))
      return false;
  }
  char* end = nullptr;
  out.value = std::strtod(s.c_str(), &end);
  // strtod must consume the whole text, which rejects a second dot or a dot after the exponent.
  if (end != s.c_str() + s.size()) return false;
  const size_t dot = s.find('.');
  // "1.49e-12" has its dot at 1 and e at 4, which gives two decimals and the format "0.00E+00".
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(e - dot - 1);
  out.format = Pattern(false, decimals) + "E+00";
  return true;
}

}  // namespace

bool ParseNumber(const std::string& text, bool decimalComma, Number& out) {
  std::string s = text;
  Affixes a;
  if (!StripAffixes(s, a)) return false;
  Number n;
  if (!ParseScientific(s, n)) {
    std::string plain;
    int decimals = 0;
    bool grouped = false;
    const char group = decimalComma ? '.' : ',';
    const char point = decimalComma ? ',' : '.';
    // The document's own separator is tried first, then blanks, then the apostrophe, and the
    // apostrophe only for a decimal point.
    if (!ReadDigits(s, group, point, plain, decimals, grouped) &&
        !ReadDigits(s, ' ', point, plain, decimals, grouped) &&
        !(decimalComma ? false : ReadDigits(s, '\'', point, plain, decimals, grouped)))
      return false;
    n.value = std::strtod(plain.c_str(), nullptr);
    n.format = Pattern(grouped, decimals);
  }
  if (a.percent) {
    n.value /= 100;
    // "12.5 %" ends as value 0.125 with format "0.0 %".
    n.format += a.spacedPercent ? " %" : "%";
  }
  n.format = Quoted(a.prefix) + n.format + Quoted(a.suffix);
  if (a.negative) n.value = -n.value;
  // "#,##0" becomes "#,##0;(#,##0)", a positive and a negative section.
  if (a.parentheses) n.format = n.format + ";(" + n.format + ")";
  out = n;
  // An overflow such as "1e999" gives infinity and false, although out has already been written.
  return std::isfinite(out.value);
}

int DecimalCommaVote(const std::string& text) {
  Number n;
  const bool point = ParseNumber(text, false, n);
  const bool comma = ParseNumber(text, true, n);
  // "1,5" reads only with a decimal comma and scores +1; "1,234" reads both ways and scores 0.
  if (point == comma) return 0;
  return comma ? 1 : -1;
}

}  // namespace PdfSdk::Sheet
