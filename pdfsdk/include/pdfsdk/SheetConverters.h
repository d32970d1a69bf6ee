#pragma once
// Converters to spreadsheets and data files. Both read the page's tables
// with the same table finder as the word-processing converters: ruled
// grids, rule stacks, boxes, fill bands and aligned text without drawing.
#include "pdfsdk/Converter.h"

namespace PdfSdk {

// One worksheet per page, named "Page N" after the page's number: each table
// at its rows with its merged cells, bold column headings, borders where the
// page draws rules, fills, and column widths from the page; the text around
// the tables one paragraph per row in the first column, in reading order.
// Numbers are stored as numbers with a number format that shows them as
// printed (thousands separators, decimal commas, percentages, currency
// signs, negatives in parentheses); dates, codes with leading zeros and
// column headings stay text.
// OutputType: 0 Excel 2003 XML (SpreadsheetML, ".xml"), 1 XLSX (".xlsx").
class PdfToExcelConverterBase : public ConverterBase {
 public:
  static constexpr int kOutputXml = 0;
  static constexpr int kOutputXlsx = 1;

  void SetOutputType(int type) { outputType_ = type; }
  int OutputType() const { return outputType_; }

 protected:
  ConversionResult ConvertOne(const Job& job) override;

 private:
  int outputType_ = kOutputXlsx;
};

// One CSV file per table (RFC 4180: comma separated, CRLF line ends, fields
// quoted when they hold a comma, a quote or a line break; UTF-8 with a byte
// order mark), named "<title>_<n>.csv" with n counting the tables from 1.
// A table that goes on over a page end, with the same columns, is one table;
// a heading row the next page repeats is left out. A document without
// tables gives "<title>.csv" holding its text, one paragraph per record.
// The files of one conversion appear together or not at all.
class PdfToDataConverterBase : public ConverterBase {
 protected:
  ConversionResult ConvertOne(const Job& job) override;
};

}  // namespace PdfSdk
