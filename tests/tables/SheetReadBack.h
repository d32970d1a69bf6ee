#pragma once
// Workbooks read back from their files with pugixml, so both formats can be
// compared cell for cell: XLSX through its XML parts, SpreadsheetML whole.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tabletest {

struct ReadCell {
  std::string text;  // for numbers: empty
  bool number = false;
  double value = 0;
  std::string format;  // number format code, "" for General
  bool bold = false;
  int borders = 0;    // 1 top, 2 bottom, 4 left, 8 right
  std::string align;  // horizontal: "" (the default), "right", "center"
  bool operator==(const ReadCell&) const = default;
};

struct ReadSheet {
  std::string name;
  std::map<std::pair<int, int>, ReadCell> cells;  // (row, column) from 0; cells with content
  std::set<std::string> merges;                   // "A1:B2"
  bool operator==(const ReadSheet&) const = default;

  const ReadCell* At(int row, int col) const;
  // Rows with two or more cells holding something.
  int RowsWithSeveralCells() const;
};

// Throws when the file is not a sound workbook of that kind.
std::vector<ReadSheet> ReadXlsx(const std::string& path);
std::vector<ReadSheet> ReadSpreadsheetMl(const std::string& path);

std::string CellName(int row, int col);  // (0, 0) -> "A1"

}  // namespace tabletest
