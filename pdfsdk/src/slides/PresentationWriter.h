#pragma once
// A presentation built slide by slide from page layouts, written to a file
// in one go. Every slide has the size of the first page; a page of another
// size is scaled to fit its slide, keeping its proportions, and centred.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layout/Layout.h"
#include "slides/DrawingMl.h"
#include "slides/FaceWidths.h"
#include "slides/PageDrawing.h"
#include "word/ZipPackage.h"

namespace PdfSdk::Slides {

// Resolution of the background picture of a slide, and of the pictures of
// figures drawn with paths (sharper: they are looked at up close).
inline constexpr float kBackgroundDpi = 150.f;
inline constexpr float kFigureDpi = 200.f;

class PresentationWriter {
 public:
  explicit PresentationWriter(std::string title) : title_(std::move(title)) {}

  // The slide of one page: the background picture, the shapes and pictures
  // of drawing (none for a page whose drawing could not be read), the
  // tables and the text of layout. Returns a status code.
  int AddSlide(const Layout::PageLayout& layout, const Model::Page& page, PageDrawing* drawing);
  // Writes the package to path (a fresh file); returns a status code.
  int Finish(const std::string& path);

  // Slide size in points.
  float Width() const { return width_; }
  float Height() const { return height_; }

 private:
  Placement PlacementOf(const Model::Page& page);
  // The part name of an image in the package ("media/image3.png"), stored
  // once however often it is used; "" when it cannot be stored.
  std::string Media(const std::vector<std::uint8_t>& data, const std::string& ext);

  std::string title_;
  float width_ = 0, height_ = 0;  // points
  float deckScale_ = 1;
  int slides_ = 0;
  Word::ZipPackage package_;
  Word::TempFolder temp_;
  // (hash, size) of the data -> part name
  std::map<std::pair<std::size_t, std::size_t>, std::string> media_;
  bool png_ = false, jpeg_ = false;
  int storeError_ = 0;
  FaceWidths widths_;
};

}  // namespace PdfSdk::Slides
