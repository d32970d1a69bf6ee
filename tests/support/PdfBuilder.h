#pragma once
// Writes small PDFs with hand-made content streams, so every test knows the
// structure it expects back: base-14 fonts (WinAnsi), a CJK font, lines,
// gray and RGB images with soft masks, form XObjects and rotated pages.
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

// 8-bit samples of an image, rows top to bottom.
struct TestImage {
  int width = 0;
  int height = 0;
  int components = 3;                // 1 gray, 3 RGB
  std::vector<std::uint8_t> pixels;  // rows top to bottom
  std::vector<std::uint8_t> alpha;   // soft mask; empty when none
};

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
    // Content operators as they stand (PDF space, y up); images names the
    // images they draw as /Im<index>.
    Page& Operators(const std::string& ops, const std::vector<int>& images = {});
    // A link annotation over the area, to the top (from the page's top) of
    // another page (0-based).
    Page& Link(double x0, double top0, double x1, double top1, int targetPage, double targetTop);
    // What is drawn between these two goes into a form XObject that the page
    // draws in its place. Forms do not nest. group: the entries of the
    // form's transparency group ("/K true" for a knockout group), none when
    // empty.
    Page& BeginForm(const std::string& group = "");
    Page& EndForm();
    const std::string& Content() const { return content_; }
    double width_, height_;
    int rotate_;

   private:
    friend class PdfBuilder;
    struct Form {
      std::string content;
      std::vector<int> images;
      std::string group;
    };
    std::string content_;
    std::vector<int> images_;  // drawn by the content itself
    std::vector<Form> forms_;
    std::vector<std::string> links_;  // annotation dictionaries, "@N@" for page N's object
    bool inForm_ = false;
  };

  Page& AddPage(double width = 612, double height = 792, int rotate = 0);
  // An RGB image without a mask.
  int AddImage(int width, int height, const std::vector<std::uint8_t>& rgb);
  int AddImage(const TestImage& image);
  // A simple TrueType font (WinAnsi, every character 500 units wide) named
  // baseFont, with the descriptor flags given; program is embedded unless
  // empty. Returns the resource name to draw text with.
  std::string AddFont(const std::string& baseFont, const std::vector<std::uint8_t>& program,
                      int flags = 32);
  // A graphics state that paints at constant opacity (0..1, fill and
  // stroke), for every page. Returns its resource name: "/NAME gs" in a
  // page's operators uses it.
  std::string AddOpacity(double opacity);
  // A shading (its dictionary's entries, e.g. "/ShadingType 2 ...") for
  // every page. Returns its resource name: "/NAME sh" paints it.
  std::string AddShading(const std::string& entries);
  // An outline entry (one level) leading to the top (from the page's top) of
  // a page (0-based); entries keep the order they are added in.
  void AddOutline(const std::string& title, int page, double top);
  // The file's bytes.
  std::string Bytes() const;
  void Save(const std::string& path) const;

 private:
  std::vector<Page> pages_;
  std::vector<TestImage> images_;
  struct FontDef {
    std::string baseFont;
    std::vector<std::uint8_t> program;
    int flags;
  };
  std::vector<FontDef> fonts_;
  std::vector<double> opacities_;
  std::vector<std::string> shadings_;
  struct OutlineItem {
    std::string title;
    int page;
    double top;
  };
  std::vector<OutlineItem> outline_;
};

// A colourful RGB pattern.
std::vector<std::uint8_t> Pattern(int width, int height);

// The text of a PDF file: header, then objects[i] as object i + 1, a
// cross-reference table and a trailer whose /Root is object 1.
std::string AssemblePdf(const std::string& header, const std::vector<std::string>& objects);

}  // namespace testsupport
