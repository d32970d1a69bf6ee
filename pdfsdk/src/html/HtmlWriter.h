#pragma once
// HTML with the structure the layout analysis found: headings, paragraphs,
// lists, tables and images, page after page. The page is written out at the
// end, once the heading levels of the whole document are known.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "layout/Layout.h"
#include "word/FontTable.h"
#include "word/LinkTargets.h"
#include "word/WriterCommon.h"

namespace PdfSdk::Html {

// Saves an image and returns the address the page refers to it by ("" when
// it could not be saved).
using ImageSaver = std::function<std::string(const Model::Image& image)>;

class HtmlWriter {
 public:
  HtmlWriter(std::FILE* out, std::string title, ImageSaver saveImage);
  void AddPage(const Layout::PageLayout& layout, const Model::Page& page);
  void End();

 private:
  void Write(const std::string& text);
  void Paragraph(const Layout::Paragraph& p, const char* tag);
  void Runs(const std::vector<Layout::Run>& runs);
  std::string FontList(const Layout::TextStyle& style, const std::string& text);
  void Table(const Layout::Table& t);
  void Figure(const Layout::Figure& f, const Model::Page& page, float left);
  void CloseLists(size_t depth);
  void PlaceBookmarks();

  std::FILE* out_;
  std::string html_;
  Word::HeadingRanks headings_;
  Word::FontTable fonts_;
  Word::LinkTargets links_;
  int page_ = 0;
  ImageSaver saveImage_;
  std::vector<Layout::ListKind> lists_;  // open lists, outermost first
  bool begun_ = false;
  std::string title_;
};

std::string Escape(const std::string& text);

}  // namespace PdfSdk::Html
