#pragma once
// Records of comma-separated values (RFC 4180) from tables and text.
#include <string>

#include "layout/Layout.h"

namespace PdfSdk::Sheet {

// One field: enclosed in double quotes, with its quotes doubled, when it
// holds a comma, a double quote or a line break; as it stands otherwise.
std::string CsvField(const std::string& text);

// The table's rows as records ending in CRLF, every record as wide as the
// table; a merged cell's text stands at its first position, the positions it
// covers stay empty.
std::string TableCsv(const Layout::Table& table);

// One record of one field.
std::string TextRecord(const std::string& text);

}  // namespace PdfSdk::Sheet
