#pragma once
// Numbers as documents print them ("1,234.50", "(1.234,5)", "12.5 %",
// "$ 3,000", "1.49e-12") turned into values with a spreadsheet number format
// that shows them the same way, so sums over a column work. Dates and codes
// with leading zeros are not numbers.
#include <string>

namespace PdfSdk::Sheet {

struct Number {
  double value = 0;
  std::string format;  // spreadsheet format code ("#,##0.00", "0.0%", "[$€-x] #,##0")
};

// decimalComma: the document writes "1.234,5" rather than "1,234.5".
bool ParseNumber(const std::string& text, bool decimalComma, Number& out);

// Which decimal mark the numbers of a document use: +1 for each text that
// only reads as decimal comma, -1 for each that only reads as decimal point.
int DecimalCommaVote(const std::string& text);

}  // namespace PdfSdk::Sheet
