#pragma once
// Writes worksheets into a workbook file: XLSX, or Excel 2003 XML
// (SpreadsheetML). Both show the same sheets the same way.
#include <memory>
#include <string>

#include "sheet/SheetModel.h"

namespace PdfSdk::Sheet {

class WorkbookWriter {
 public:
  virtual ~WorkbookWriter() = default;
  // Appends a worksheet; 0 or a status code.
  virtual int AddSheet(const Sheet& sheet) = 0;
  // Writes the workbook to the path given at creation; 0 or a status code.
  virtual int Finish() = 0;
};

std::unique_ptr<WorkbookWriter> NewXlsxWriter(const std::string& path);
std::unique_ptr<WorkbookWriter> NewSpreadsheetMlWriter(const std::string& path);

}  // namespace PdfSdk::Sheet
