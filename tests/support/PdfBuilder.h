#pragma once
// Writes small PDFs with hand-made content streams, so every test knows the
// structure it expects back: base-14 fonts (WinAnsi), a CJK font, lines,
// RGB images and rotated pages.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Font resource names a page can use.
inline constexpr const char* kHelvetica = "F1";
inline constexpr const char* kHelveticaBold = "F2";
inline constexpr const char* kTimes = "F3";
inline constexpr const char* kCourier = "F4";
inline constexpr const char* kCjk = "F5";  // text given as UTF-8, written as UCS-2

class PdfBuilder {
 public:
  // Content stream helpers (y measured from the top of the page).
  class Page {
   public:
    Page(double width, double height, int rotate)
        : width_(width), height_(height), rotate_(rotate) {}
    Page& Text(const char* font, double size, double x, double top, const std::string& text);
    // Text drawn turned by 90 degrees counter-clockwise around (x, y) in PDF
    // space: it reads upright once the page is shown rotated by /Rotate 90.
    Page& TurnedText(const char* font, double size, double x, double y, const std::string& text);
    Page& Line(double x0, double top0, double x1, double top1, double width = 0.8);
    Page& Image(int index, double x, double top, double w, double h);
    // Text with a superscript in one text object (raised with Ts).
    Page& TextWithSuperscript(const char* font, double size, double x, double top,
                              const std::string& before, const std::string& raised,
                              const std::string& after);
    const std::string& Content() const { return content_; }
    double width_, height_;
    int rotate_;

   private:
    std::string content_;
  };

  Page& AddPage(double width = 612, double height = 792, int rotate = 0);
  int AddImage(int width, int height, const std::vector<std::uint8_t>& rgb);
  void Save(const std::string& path) const;

 private:
  std::vector<Page> pages_;
  struct Img {
    int width, height;
    std::vector<std::uint8_t> rgb;
  };
  std::vector<Img> images_;
};

// A colourful RGB pattern.
std::vector<std::uint8_t> Pattern(int width, int height);

}  // namespace testsupport
