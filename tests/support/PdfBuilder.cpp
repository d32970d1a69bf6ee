#include "PdfBuilder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "PdfAssembly.h"

namespace testsupport {
namespace {

// UTF-8 to WinAnsi for the characters the fixtures use.
std::string WinAnsi(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += static_cast<char>(c);
    } else if (utf8.compare(i, 3, "\xE2\x80\xA2") == 0) {  // bullet
      out += '\x95';
      i += 2;
    } else if (utf8.compare(i, 3, "\xE2\x80\x93") == 0) {  // en dash
      out += '\x96';
      i += 2;
    } else {
      throw std::invalid_argument("character not in the fixture encoding");
    }
  }
  return out;
}

std::string Ucs2Hex(const std::string& utf8) {
  std::string out = "<";
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned cp = c;
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
    if (extra == 1) cp = c & 0x1F;
    if (extra == 2) cp = c & 0x0F;
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += extra + 1;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", cp);
    out += buf;
  }
  return out + ">";
}

std::string Show(const char* font, const std::string& text) {
  return std::string(font) == kCjk ? Ucs2Hex(text) : "(" + WinAnsi(text) + ")";
}

}  // namespace

PdfBuilder::Page& PdfBuilder::Page::Text(const char* font, double size, double x, double top,
                                         const std::string& text) {
  std::ostringstream s;
  s << "BT /" << font << " " << size << " Tf " << x << " " << (height_ - top) << " Td "
    << Show(font, text) << " Tj ET\n";
  content_ += s.str();
  return *this;
}

PdfBuilder::Page& PdfBuilder::Page::TextWithSuperscript(const char* font, double size, double x,
                                                        double top, const std::string& before,
                                                        const std::string& raised,
                                                        const std::string& after) {
  std::ostringstream s;
  s << "BT /" << font << " " << size << " Tf " << x << " " << (height_ - top) << " Td "
    << Show(font, before) << " Tj /" << font << " " << size * 0.6 << " Tf " << size * 0.35 << " Ts "
    << Show(font, raised) << " Tj 0 Ts /" << font << " " << size << " Tf " << Show(font, after)
    << " Tj ET\n";
  content_ += s.str();
  return *this;
}

PdfBuilder::Page& PdfBuilder::Page::TurnedText(const char* font, double size, double x, double y,
                                               const std::string& text) {
  std::ostringstream s;
  s << "BT /" << font << " " << size << " Tf 0 1 -1 0 " << x << " " << y << " Tm "
    << Show(font, text) << " Tj ET\n";
  content_ += s.str();
  return *this;
}

PdfBuilder::Page& PdfBuilder::Page::Line(double x0, double top0, double x1, double top1,
                                         double width) {
  std::ostringstream s;
  s << width << " w " << x0 << " " << (height_ - top0) << " m " << x1 << " " << (height_ - top1)
    << " l S\n";
  content_ += s.str();
  return *this;
}

PdfBuilder::Page& PdfBuilder::Page::Image(int index, double x, double top, double w, double h) {
  std::ostringstream s;
  s << "q " << w << " 0 0 " << h << " " << x << " " << (height_ - top - h) << " cm /Im" << index
    << " Do Q\n";
  content_ += s.str();
  return *this;
}

PdfBuilder::Page& PdfBuilder::AddPage(double width, double height, int rotate) {
  pages_.emplace_back(width, height, rotate);
  return pages_.back();
}

int PdfBuilder::AddImage(int width, int height, const std::vector<std::uint8_t>& rgb) {
  images_.push_back({width, height, rgb});
  return static_cast<int>(images_.size()) - 1;
}

void PdfBuilder::Save(const std::string& path) const {
  // Objects: 1 catalog, 2 pages, 3-7 fonts, 8 CJK descendant, then images,
  // then per page: page dictionary and content stream.
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("");  // pages, filled below
  for (const char* base : {"Helvetica", "Helvetica-Bold", "Times-Roman", "Courier"})
    objects.push_back(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + base +
                      " /Encoding /WinAnsiEncoding >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light /Encoding /UniGB-UCS2-H "
      "/DescendantFonts [8 0 R] >>");
  objects.push_back(
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light /CIDSystemInfo << "
      "/Registry (Adobe) /Ordering (GB1) /Supplement 2 >> /FontDescriptor << /Type "
      "/FontDescriptor /FontName /STSong-Light /Flags 6 /FontBBox [-25 -254 1000 880] "
      "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 880 /StemV 93 >> /DW 1000 >>");
  const int firstImage = static_cast<int>(objects.size()) + 1;
  for (const Img& img : images_) {
    std::ostringstream s;
    s << "<< /Type /XObject /Subtype /Image /Width " << img.width << " /Height " << img.height
      << " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " << img.rgb.size() << " >>\nstream\n"
      << std::string(img.rgb.begin(), img.rgb.end()) << "\nendstream";
    objects.push_back(s.str());
  }
  std::string xobjects = "<<";
  for (size_t i = 0; i < images_.size(); ++i)
    xobjects += " /Im" + std::to_string(i) + " " + std::to_string(firstImage + i) + " 0 R";
  xobjects += " >>";
  std::string kids;
  for (const Page& page : pages_) {
    const int pageObj = static_cast<int>(objects.size()) + 1;
    std::ostringstream p;
    p << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << page.width_ << " " << page.height_
      << "] /Rotate " << page.rotate_
      << " /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R >> /XObject "
      << xobjects << " >> /Contents " << pageObj + 1 << " 0 R >>";
    objects.push_back(p.str());
    objects.push_back("<< /Length " + std::to_string(page.Content().size()) + " >>\nstream\n" +
                      page.Content() + "\nendstream");
    kids += " " + std::to_string(pageObj) + " 0 R";
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(pages_.size()) + " >>";

  std::ofstream f(path, std::ios::binary);
  f << AssemblePdf("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", objects);
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> Pattern(int width, int height) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      rgb.push_back(static_cast<std::uint8_t>(x * 255 / width));
      rgb.push_back(static_cast<std::uint8_t>(y * 255 / height));
      rgb.push_back(static_cast<std::uint8_t>((x + y) * 3));
    }
  return rgb;
}

}  // namespace testsupport
