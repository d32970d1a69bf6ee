#pragma once
// A word-processing document built page by page from layouts, then written
// to a file in one go. Memory holds the document being built, never more
// than the page at hand of the source.
#include <memory>
#include <string>

#include "layout/Layout.h"

namespace PdfSdk::Word {

struct WriterOptions {
  // Every block in a frame at its place on the page (exact) instead of
  // flowing paragraphs and tables.
  bool exact = false;
  std::string title;  // document title for the properties
};

class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  virtual void AddPage(const Layout::PageLayout& layout, const Model::Page& page) = 0;
  // Writes the document to path (a fresh file); returns a status code.
  virtual int Finish(const std::string& path) = 0;
};

std::unique_ptr<DocumentWriter> NewDocxWriter(const WriterOptions& options);
std::unique_ptr<DocumentWriter> NewRtfWriter(const WriterOptions& options);

}  // namespace PdfSdk::Word
