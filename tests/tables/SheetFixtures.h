#pragma once
// PDFs with tables of known content for the spreadsheet and data writers.
#include <string>

namespace tabletest {

// Page 1: a bold title, a line of text, a ruled grid whose two heading rows
// (bold) merge "Region" and "Code" downwards and "Sales" across, with
// numbers of several kinds, a date and codes below; a line of text under
// it. Page 2: a table with rules above and below its heading row and at its
// end only, left-aligned columns.
void WriteFigures(const std::string& path);

// One ruled table that goes on over a page end, its heading row repeated at
// the top of page 2.
void WriteLongTable(const std::string& path);

// A table without rules: names left-aligned, two number columns and their
// headings right-aligned, a column of codes all as wide.
void WriteRightAlignedNumbers(const std::string& path);

// A table ruled above and below its heading at the foot of page 1, with one
// row there whose name the page end cuts: its second word stands at the top
// of page 2, over the table's one more row and its closing rule.
void WriteCutRow(const std::string& path);

// A table whose heading alone, ruled above and below, stands at the foot of
// page 1 (names and headings set left, numbers right); its rows and closing
// rule are on page 2.
void WriteHeadingAtFoot(const std::string& path);

// A table without rules whose last column holds small whole numbers that
// happen to rise down the page, far right of the amounts before them (the
// way a contents page sets its page numbers).
void WriteRisingCounts(const std::string& path);

// A sentence, a code listing of four lines in a monospaced font (the third
// indented) and a sentence after it.
void WriteCodeListing(const std::string& path);

// Two columns of prose: no table.
void WriteTwoColumnText(const std::string& path);

}  // namespace tabletest
