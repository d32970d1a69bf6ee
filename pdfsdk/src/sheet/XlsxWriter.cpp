// XLSX through libxlsxwriter: one worksheet per Sheet, one format per
// distinct cell style.
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

#include "layout/Tables.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"
#include "sheet/WorkbookWriter.h"

namespace PdfSdk::Sheet {
namespace {

// Lengths in points become pixels at 96 per inch and 72 points per inch, so a 54-point column gets
// lround(72) = 72 pixels.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

class XlsxWriter : public WorkbookWriter {
 public:
  // workbook_ stays null when workbook_new_opt fails, and then every later call returns
  // StatusCode::Failed.
  explicit XlsxWriter(const std::string& path) {
    // Worksheets are staged in temporary files: keep them where this
    // process keeps its own.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) tmpdir_ = tmp;
    lxw_workbook_options options{};
    // tmpdir_ is a member, so the pointer handed to the options stays valid while the writer
    // lives; null leaves the choice to the library.
    options.tmpdir = tmpdir_.empty() ? nullptr : tmpdir_.data();
    // ZIP64 lets the archive grow past the plain ZIP size limits.
    options.use_zip64 = LXW_TRUE;
    workbook_ = workbook_new_opt(path.c_str(), &options);
  }
  ~XlsxWriter() override {
    // Finish nulls workbook_, so this free runs only for a writer whose Finish was never called.
    if (workbook_) lxw_workbook_free(workbook_);  // unfinished: nothing is written
  }
  XlsxWriter(const XlsxWriter&) = delete;
  XlsxWriter& operator=(const XlsxWriter&) = delete;

  // Widths and heights of zero or less keep the library's defaults. The first cell that fails
  // stops the sheet, and the cells written before it remain.
  int AddSheet(const Sheet& sheet) override {
    if (!workbook_) return StatusCode::Failed;
    lxw_worksheet* ws = workbook_add_worksheet(workbook_, sheet.name.c_str());
    if (!ws) {
      WriteLog("XLSX: cannot add the worksheet " + sheet.name);
      return StatusCode::Failed;
    }
    for (size_t c = 0; c < sheet.widths.size(); ++c)
      if (sheet.widths[c] > 0)
        worksheet_set_column_pixels(
            ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
            static_cast<uint32_t>(std::lround(sheet.widths[c] * kPixelsPerPoint)), nullptr);
    for (size_t r = 0; r < sheet.heights.size(); ++r)
      if (sheet.heights[r] > 0)
        worksheet_set_row(ws, static_cast<lxw_row_t>(r), sheet.heights[r], nullptr);
    for (const SheetCell& cell : sheet.cells) {
      const lxw_error error = WriteCell(ws, cell);
      if (error != LXW_NO_ERROR) {
        // Rows and columns are counted from 0, but the log counts from 1, so row 0, column 2 shows
        // as "1,3".
        WriteLog("XLSX: cell " + std::to_string(cell.row + 1) + "," + std::to_string(cell.col + 1) +
                 " of " + sheet.name + ": " + lxw_strerror(error));
        return StatusCode::Failed;
      }
    }
    return StatusCode::Success;
  }

  // Clearing errno first means a nonzero value after a failed close comes from this close's file
  // work. Nulling workbook_ makes a second Finish fail and stops the destructor from freeing it
  // again.
  int Finish() override {
    if (!workbook_) return StatusCode::Failed;
    errno = 0;
    const lxw_error error = workbook_close(workbook_);
    workbook_ = nullptr;
    if (error == LXW_NO_ERROR) return StatusCode::Success;
    WriteLog(std::string("XLSX: ") + lxw_strerror(error));
    return errno != 0 ? StatusCode::FromErrno(errno) : StatusCode::Failed;
  }

 private:
  // A merged number cell is merged with empty text, and then its value is written into the
  // top-left cell. For example, a number at (2,1) with colSpan 3 merges (2,1) to (2,3) and then
  // writes the value at (2,1).
  lxw_error WriteCell(lxw_worksheet* ws, const SheetCell& cell) {
    lxw_format* format = FormatFor(cell.style);
    const auto row = static_cast<lxw_row_t>(cell.row);
    const auto col = static_cast<lxw_col_t>(cell.col);
    const std::string text = cell.number ? std::string() : cell.text;
    if (cell.rowSpan > 1 || cell.colSpan > 1) {
      const lxw_error error = worksheet_merge_range(
          ws, row, col, static_cast<lxw_row_t>(cell.row + cell.rowSpan - 1),
          static_cast<lxw_col_t>(cell.col + cell.colSpan - 1), text.c_str(), format);
      if (error != LXW_NO_ERROR || !cell.number) return error;
    }
    if (cell.number) return worksheet_write_number(ws, row, col, cell.value, format);
    // An empty cell in the default style writes nothing, so it leaves no record in the sheet.
    if (text.empty()) return format ? worksheet_write_blank(ws, row, col, format) : LXW_NO_ERROR;
    return worksheet_write_string(ws, row, col, text.c_str(), format);
  }

  // The default style maps to no format at all. Each other distinct style gets one format, cached
  // in formats_, so equal styles share it.
  lxw_format* FormatFor(const CellStyle& style) {
    if (style == CellStyle{}) return nullptr;
    auto found = formats_.find(style);
    if (found != formats_.end()) return found->second;
    lxw_format* f = workbook_add_format(workbook_);
    if (style.bold) format_set_bold(f);
    if (style.size != CellStyle{}.size) format_set_font_size(f, style.size);
    if (style.borders & Layout::kBorderTop) format_set_top(f, LXW_BORDER_THIN);
    if (style.borders & Layout::kBorderBottom) format_set_bottom(f, LXW_BORDER_THIN);
    if (style.borders & Layout::kBorderLeft) format_set_left(f, LXW_BORDER_THIN);
    if (style.borders & Layout::kBorderRight) format_set_right(f, LXW_BORDER_THIN);
    if (style.fill != kNoFill) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      // Only the low 24 bits, RRGGBB, reach the colour.
      format_set_bg_color(f, style.fill & 0xFFFFFF);
    }
    if (!style.format.empty()) format_set_num_format(f, style.format.c_str());
    if (style.wrap) format_set_text_wrap(f);
    // Vertical and horizontal alignment are set by separate calls and combine. Left alignment
    // needs no call.
    if (style.top) format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    if (style.align == Layout::Align::Right) format_set_align(f, LXW_ALIGN_RIGHT);
    if (style.align == Layout::Align::Center) format_set_align(f, LXW_ALIGN_CENTER);
    formats_.emplace(style, f);
    return f;
  }

  std::string tmpdir_;
  lxw_workbook* workbook_ = nullptr;
  std::map<CellStyle, lxw_format*> formats_;  // owned by the workbook
};

}  // namespace

std::unique_ptr<WorkbookWriter> NewXlsxWriter(const std::string& path) {
  return std::make_unique<XlsxWriter>(path);
}

}  // namespace PdfSdk::Sheet
