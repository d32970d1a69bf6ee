#pragma once
// The test documents and readers for what the converters write.
#include <map>
#include <string>
#include <vector>

namespace wordtest {

// Four pages with a known structure:
//  1: running header and footer, a title, a heading, a paragraph with a
//     hyphen at a line end and a superscript, a bulleted and a numbered
//     list, a ruled 4x3 table whose first row merges two cells, an image
//  2: a heading, two columns of text, a table of aligned text without lines
//  3: Chinese text over two lines
//  4: a page shown rotated (/Rotate 90) with upright text
void WriteStructureDocument(const std::string& path);

// Pages of plain paragraphs, for counting pages and memory.
void WriteTextDocument(const std::string& path, int pages);

// The text an RTF file shows, control words removed (\uN decoded).
std::string RtfText(const std::string& rtf);

}  // namespace wordtest
