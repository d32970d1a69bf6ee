/*
 * Builds a PDF in memory from pages whose content streams are written operator by operator, plus
 * images, extra TrueType fonts, opacity states, shadings and outline entries registered on the
 * builder. Page methods take y measured from the page top and flip it against the page height.
 * Each appends to the page's content and returns the page for chaining, while drawn images and
 * link dictionaries are recorded for Bytes. Bytes numbers every object in a fixed order and shares
 * one resource dictionary across all pages and forms. It patches link placeholders once page
 * object numbers are known, and hands the object list to AssemblePdf.
 */
#include "PdfBuilder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

// UTF-8 to WinAnsi for the characters the fixtures use.
std::string WinAnsi(const std::string& utf8) {
  std::string out;
  // ASCII passes through with the string delimiters and backslash escaped, so "a(b)" becomes
  // "a\(b\)"; the two sequences marked below become single bytes and skip their two continuation
  // bytes; anything else throws.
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
  // Decodes one UTF-8 sequence of one to three bytes per step, the lead byte deciding how many
  // continuation bytes follow, and writes the code point as four hex digits: "A" gives "0041", and
  // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, written "00E9".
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
  // The CJK font takes a hex string of two-byte codes; every other font takes a literal string.
  return std::string(font) == kCjk ? Ucs2Hex(text) : "(" + WinAnsi(text) + ")";
}

}  // namespace

PdfBuilder::Page& PdfBuilder::Page::Text(const char* font, double size, double x, double top,
                                         const std::string& text) {
  std::ostringstream s;
  // Td puts the baseline at x and height_ - top, so top 100 on a 792-point page becomes y 692.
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
  // After the first run the font drops to 0.6 of the size and Ts raises the baseline by 0.35 of it
  // (6 pt and 3.5 pt for size 10); "0 Ts" and the full size are restored before the last run.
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
  // The matrix 0 1 -1 0 turns the text 90 degrees and places its origin at (x, y) as given, with
  // no flip from the top.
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
  // cm maps the unit square onto a w by h box whose lower left corner is at height_ - top - h, so
  // top 500 and h 100 on a 792-point page give y 192.
  s << "q " << w << " 0 0 " << h << " " << x << " " << (height_ - top - h) << " cm /Im" << index
    << " Do Q\n";
  content_ += s.str();
  (inForm_ ? forms_.back().images : images_).push_back(index);
  return *this;
}

PdfBuilder::Page& PdfBuilder::Page::Operators(const std::string& ops,
                                              const std::vector<int>& images) {
  // Appended with no flip; the images are recorded the same way Image records them.
  content_ += ops + "\n";
  auto& used = inForm_ ? forms_.back().images : images_;
  used.insert(used.end(), images.begin(), images.end());
  return *this;
}

PdfBuilder::Page& PdfBuilder::Page::BeginForm(const std::string& group) {
  if (inForm_) throw std::logic_error("forms do not nest");
  inForm_ = true;
  forms_.push_back({content_, {}, group});  // what the page had so far, until EndForm
  content_.clear();
  return *this;
}

PdfBuilder::Page& PdfBuilder::Page::EndForm() {
  if (!inForm_) throw std::logic_error("EndForm without BeginForm");
  inForm_ = false;
  // The swap gives the form what was drawn since BeginForm and gives the page back its earlier
  // content; the page then draws the form by position, /Fm0 for its first form, matching the names
  // Bytes gives.
  std::swap(forms_.back().content, content_);
  content_ += "/Fm" + std::to_string(forms_.size() - 1) + " Do\n";
  return *this;
}

PdfBuilder::Page& PdfBuilder::Page::Link(double x0, double top0, double x1, double top1,
                                         int targetPage, double targetTop) {
  std::ostringstream s;
  // Rect takes the lower edge first, so top1 gives the lower y; the target page's object number is
  // not known yet, so "@N@" marks it until Bytes replaces it.
  s << "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" << x0 << " " << height_ - top1
    << " " << x1 << " " << height_ - top0 << "] /Dest [@" << targetPage << "@ /XYZ 0 "
    << height_ - targetTop << " 0] >>";
  links_.push_back(s.str());
  return *this;
}

PdfBuilder::Page& PdfBuilder::AddPage(double width, double height, int rotate) {
  // pages_ is a vector, so a reference returned here can be invalidated by a later AddPage.
  pages_.emplace_back(width, height, rotate);
  return pages_.back();
}

int PdfBuilder::AddImage(int width, int height, const std::vector<std::uint8_t>& rgb) {
  return AddImage(TestImage{width, height, 3, rgb, {}});
}

int PdfBuilder::AddImage(const TestImage& image) {
  images_.push_back(image);
  return static_cast<int>(images_.size()) - 1;
}

std::string PdfBuilder::AddOpacity(double opacity) {
  opacities_.push_back(opacity);
  // Names count from 1 ("GS1" for the first), matching the /GS<i + 1> entries Bytes writes;
  // shadings ("Sh") and fonts ("E") are numbered the same way.
  return "GS" + std::to_string(opacities_.size());
}

std::string PdfBuilder::AddShading(const std::string& entries) {
  shadings_.push_back(entries);
  return "Sh" + std::to_string(shadings_.size());
}

std::string PdfBuilder::AddFont(const std::string& baseFont,
                                const std::vector<std::uint8_t>& program, int flags) {
  fonts_.push_back({baseFont, program, flags});
  return "E" + std::to_string(fonts_.size());
}

void PdfBuilder::AddOutline(const std::string& title, int page, double top) {
  outline_.push_back({title, page, top});
}

std::string PdfBuilder::Bytes() const {
  // Objects: 1 catalog, 2 pages, 3-7 fonts, 8 CJK descendant, then each image
  // followed by its soft mask, then per page: page dictionary, content stream
  // and forms.
  std::vector<std::string> objects;
  // AssemblePdf numbers objects[i] as i + 1, so each object number below is objects.size() + 1
  // taken just before its push.
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  // Filled once the Kids list is known, after every page has been written.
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
  const auto stream = [](const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
  };
  const auto imageDict = [](const TestImage& img, int components) {
    std::ostringstream s;
    s << "/Type /XObject /Subtype /Image /Width " << img.width << " /Height " << img.height
      << " /ColorSpace /" << (components == 1 ? "DeviceGray" : "DeviceRGB")
      << " /BitsPerComponent 8";
    return s.str();
  };
  std::vector<int> imageObjects;
  for (const TestImage& img : images_) {
    const int number = static_cast<int>(objects.size()) + 1;
    imageObjects.push_back(number);
    std::string dict = imageDict(img, img.components);
    // The soft mask is pushed right after its image, so its number is number + 1; it is a gray
    // image of the same size.
    if (!img.alpha.empty()) dict += " /SMask " + std::to_string(number + 1) + " 0 R";
    objects.push_back(stream(dict, std::string(img.pixels.begin(), img.pixels.end())));
    if (!img.alpha.empty())
      objects.push_back(stream(imageDict(img, 1), std::string(img.alpha.begin(), img.alpha.end())));
  }
  // Built once and repeated in every page and form, so any page can use any font, opacity state or
  // shading.
  std::string resources = "/Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R";
  // Each added font takes its dictionary at fontObj, its descriptor at fontObj + 1 and, only with
  // a program, the program stream at fontObj + 2; the widths array has 95 entries, one per code
  // from 32 to 126.
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const FontDef& f = fonts_[i];
    const int fontObj = static_cast<int>(objects.size()) + 1;
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += " 500";
    std::ostringstream d;
    d << "<< /Type /FontDescriptor /FontName /" << f.baseFont << " /Flags " << f.flags
      << " /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700"
      << " /StemV 80";
    if (!f.program.empty()) d << " /FontFile2 " << fontObj + 2 << " 0 R";
    d << " >>";
    objects.push_back("<< /Type /Font /Subtype /TrueType /BaseFont /" + f.baseFont +
                      " /FirstChar 32 /LastChar 126 /Widths [" + widths +
                      " ] /Encoding /WinAnsiEncoding /FontDescriptor " +
                      std::to_string(fontObj + 1) + " 0 R >>");
    objects.push_back(d.str());
    if (!f.program.empty())
      objects.push_back(stream("/Length1 " + std::to_string(f.program.size()),
                               std::string(f.program.begin(), f.program.end())));
    resources += " /E" + std::to_string(i + 1) + " " + std::to_string(fontObj) + " 0 R";
  }
  resources += " >>";
  if (!opacities_.empty()) {
    resources += " /ExtGState <<";
    for (size_t i = 0; i < opacities_.size(); ++i) {
      std::ostringstream g;
      g << " /GS" << i + 1 << " << /Type /ExtGState /ca " << opacities_[i] << " /CA "
        << opacities_[i] << " >>";
      resources += g.str();
    }
    resources += " >>";
  }
  if (!shadings_.empty()) {
    resources += " /Shading <<";
    for (size_t i = 0; i < shadings_.size(); ++i)
      resources += " /Sh" + std::to_string(i + 1) + " << " + shadings_[i] + " >>";
    resources += " >>";
  }
  // Images get the object numbers from imageObjects, whose at() throws for an index never added;
  // forms get consecutive numbers from firstForm, and form streams pass 0 forms, so a form's
  // resources list none.
  const auto xobjects = [&](const std::vector<int>& images, int firstForm, size_t forms) {
    std::string dict = "/XObject <<";
    for (int i : images)
      dict += " /Im" + std::to_string(i) + " " + std::to_string(imageObjects.at(i)) + " 0 R";
    for (size_t f = 0; f < forms; ++f)
      dict += " /Fm" + std::to_string(f) + " " + std::to_string(firstForm + f) + " 0 R";
    return dict + " >>";
  };
  // Object numbers of the pages, for link destinations.
  std::vector<int> pageObjects;
  // Computed before any page is written because a link may point at a later page: each page takes
  // its dictionary, its content stream and one object per form, so if page objects start at 12 and
  // the first page has one form, the second starts at 15. This has to follow the order of the
  // writing loop below.
  for (int next = static_cast<int>(objects.size()) + 1; const Page& page : pages_) {
    pageObjects.push_back(next);
    next += 2 + static_cast<int>(page.forms_.size());
  }
  const auto annots = [&](const Page& page) {
    if (page.links_.empty()) return std::string();
    std::string list = " /Annots [";
    for (std::string link : page.links_) {
      // A copy is edited so the page keeps its placeholder; the number between the two '@' picks
      // the page, and at() throws for a page never added.
      const size_t at = link.find('@'), end = link.find('@', at + 1);
      const int target = std::stoi(link.substr(at + 1, end - at - 1));
      link.replace(at, end - at + 1, std::to_string(pageObjects.at(target)) + " 0 R");
      list += " " + link;
    }
    return list + " ]";
  };
  std::string kids;
  for (const Page& page : pages_) {
    // With a form still open, the form would lack its content and the page its earlier content, so
    // Bytes refuses.
    if (page.inForm_) throw std::logic_error("a form is still open");
    const int pageObj = static_cast<int>(objects.size()) + 1;
    // The content stream follows the page dictionary, then the page's forms in the order they were
    // begun.
    const int firstForm = pageObj + 2;
    std::ostringstream p;
    p << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << page.width_ << " " << page.height_
      << "] /Rotate " << page.rotate_ << " /Resources << " << resources << " "
      << xobjects(page.images_, firstForm, page.forms_.size()) << " >> /Contents " << pageObj + 1
      << " 0 R" << annots(page) << " >>";
    objects.push_back(p.str());
    objects.push_back(stream("", page.Content()));
    for (const Page::Form& form : page.forms_) {
      std::ostringstream f;
      f << "/Type /XObject /Subtype /Form /BBox [0 0 " << page.width_ << " " << page.height_
        << "] /Resources << " << resources << " " << xobjects(form.images, 0, 0) << " >>";
      if (!form.group.empty()) f << " /Group << /S /Transparency " << form.group << " >>";
      objects.push_back(stream(f.str(), form.content));
    }
    kids += " " + std::to_string(pageObj) + " 0 R";
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(pages_.size()) + " >>";
  if (!outline_.empty()) {
    // The outline root comes after all page objects and its items follow at root + 1 to root +
    // count, so item i sits at root + i + 1 and First, Last, Prev and Next follow from the index.
    const int root = static_cast<int>(objects.size()) + 1;
    const int count = static_cast<int>(outline_.size());
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /Outlines " + std::to_string(root) + " 0 R >>";
    objects.push_back("<< /Type /Outlines /First " + std::to_string(root + 1) + " 0 R /Last " +
                      std::to_string(root + count) + " 0 R /Count " + std::to_string(count) +
                      " >>");
    for (int i = 0; i < count; ++i) {
      const OutlineItem& item = outline_[static_cast<size_t>(i)];
      std::ostringstream o;
      o << "<< /Title (" << item.title << ") /Parent " << root << " 0 R";
      if (i > 0) o << " /Prev " << root + i << " 0 R";
      if (i + 1 < count) o << " /Next " << root + i + 2 << " 0 R";
      // The destination is flipped against the target page's own height.
      o << " /Dest [" << pageObjects.at(static_cast<size_t>(item.page)) << " 0 R /XYZ 0 "
        << pages_.at(static_cast<size_t>(item.page)).height_ - item.top << " 0] >>";
      objects.push_back(o.str());
    }
  }
  return AssemblePdf("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", objects);
}

void PdfBuilder::Save(const std::string& path) const {
  std::ofstream f(path, std::ios::binary);
  f << Bytes();
  // The stream state is checked after writing, so both a file that cannot be opened and a failed
  // write throw.
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> Pattern(int width, int height) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Red rises along each row and green down the rows, from 0 to below 255 (width 4 gives 0,
      // 63, 127, 191); blue is (x + y) * 3 cut to 8 bits, so it wraps.
      rgb.push_back(static_cast<std::uint8_t>(x * 255 / width));
      rgb.push_back(static_cast<std::uint8_t>(y * 255 / height));
      rgb.push_back(static_cast<std::uint8_t>((x + y) * 3));
    }
  return rgb;
}

std::string AssemblePdf(const std::string& header, const std::vector<std::string>& objects) {
  std::string pdf = header;
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before each "N 0 obj" line, which is where the cross-reference entry must point.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // Entry 0 is the free head with generation 65535, so the table and /Size count one more than the
  // objects.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    // Offset, generation, "n", space and newline make each entry 20 bytes long.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace testsupport
