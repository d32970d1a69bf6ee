/*
 * Renders layout tables and plain text as RFC 4180 records: TableCsv lays the cells on a
 * rows-by-columns grid and quotes each position through CsvField, while TextRecord turns one field
 * into a CRLF-ended record.
 */
#include "sheet/Csv.h"

#include <vector>

#include "sheet/SheetModel.h"

namespace PdfSdk::Sheet {

std::string CsvField(const std::string& text) {
  // Text with no comma, quote, CR or LF goes out unquoted, and so does the empty string.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string TableCsv(const Layout::Table& table) {
  const int rows = table.Rows(), cols = table.Columns();
  if (rows < 1 || cols < 1) return {};
  std::vector<std::string> grid(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  // Cells outside the grid are dropped, and positions a merged cell covers are never written, so
  // they stay empty.
  for (const Layout::Cell& cell : table.cells)
    if (cell.row >= 0 && cell.row < rows && cell.col >= 0 && cell.col < cols)
      grid[static_cast<size_t>(cell.row) * cols + cell.col] = CellText(cell);
  std::string out;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c > 0) out += ',';
      out += CsvField(grid[static_cast<size_t>(r) * cols + c]);
    }
    out += "\r\n";
  }
  return out;
}

std::string TextRecord(const std::string& text) { return CsvField(text) + "\r\n"; }

}  // namespace PdfSdk::Sheet
