/*
 * Builds the invisible text layer for recognised pages. AddTextLayers walks the pages and creates
 * one shared glyph-less Type0 font on the first page that has recognised text. For each such page
 * it maps recognised coordinates into the page's user space and passes the content from PageText
 * to AddToPage. PageText cuts each line into words, and DrawWord writes each word as a
 * render-mode-3 text object scaled to the word's width. The character codes are Unicode values, so
 * extraction reads them back through the identity ToUnicode map.
 */
#include "pdfa/TextLayer.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "layout/Lines.h"
#include "ocr/PageRecognition.h"
#include "ocr/TextRecovery.h"

namespace PdfSdk::PdfA {
namespace {

constexpr const char* kFontResource = "OcrText";
// This is also the font's default width DW (500 units), so the scale DrawWord computes matches
// what a viewer lays out.
constexpr float kGlyphWidth = 0.5f;  // the empty glyph's advance, in ems

}  // namespace

std::string TextLayerFont() {
  // The whole file is read into memory. A missing or empty file throws, which WriteWorkingCopy
  // catches.
  const std::string path = Ocr::DataPath() + "/pdf.ttf";
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) throw std::runtime_error("cannot read the text layer font " + path);
  return data;
}

namespace {

pdf_obj* AddStream(fz_context* ctx, pdf_document* doc, const std::string& data, pdf_obj* dict) {
  // The data is copied into a buffer that is dropped on both paths, and an error from
  // pdf_add_stream is passed on after the drop. The caller owns the returned reference.
  fz_buffer* buf = fz_new_buffer_from_copied_data(
      ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  pdf_obj* ref = nullptr;
  fz_try(ctx) { ref = pdf_add_stream(ctx, doc, buf, dict, 0); }
  fz_always(ctx) { fz_drop_buffer(ctx, buf); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return ref;
}

// The Type0 font: every code is a Unicode value (UCS-2), every CID shows
// glyph 1, which draws nothing.
pdf_obj* AddFont(fz_context* ctx, pdf_document* doc, const std::string& program) {
  pdf_obj* fileDict = pdf_new_dict(ctx, doc, 1);
  // Length1 is the length of the TrueType program, here the whole string.
  pdf_dict_puts_drop(ctx, fileDict, "Length1", pdf_new_int(ctx, int64_t(program.size())));
  pdf_obj* file = AddStream(ctx, doc, program, fileDict);
  pdf_drop_obj(ctx, fileDict);

  pdf_obj* descriptor = pdf_add_new_dict(ctx, doc, 10);
  pdf_dict_put(ctx, descriptor, PDF_NAME(Type), PDF_NAME(FontDescriptor));
  pdf_dict_put_name(ctx, descriptor, PDF_NAME(FontName), "GlyphLessFont");
  pdf_dict_put_int(ctx, descriptor, PDF_NAME(Flags), 5);
  pdf_dict_put_rect(ctx, descriptor, PDF_NAME(FontBBox), fz_make_rect(0, 0, 500, 1000));
  pdf_dict_put_int(ctx, descriptor, PDF_NAME(ItalicAngle), 0);
  pdf_dict_put_int(ctx, descriptor, PDF_NAME(Ascent), 1000);
  pdf_dict_put_int(ctx, descriptor, PDF_NAME(Descent), 0);
  pdf_dict_put_int(ctx, descriptor, PDF_NAME(CapHeight), 1000);
  pdf_dict_put_int(ctx, descriptor, PDF_NAME(StemV), 80);
  pdf_dict_put_drop(ctx, descriptor, PDF_NAME(FontFile2), file);

  // A CIDToGIDMap holds two big-endian bytes for each of the 65536 CIDs. Setting every odd (low)
  // byte to 1 maps each CID to glyph 1, so any code draws the empty glyph.
  std::string gidMap(2 * 65536, '\0');
  for (std::size_t i = 1; i < gidMap.size(); i += 2) gidMap[i] = 1;
  pdf_obj* cid = pdf_add_new_dict(ctx, doc, 8);
  pdf_dict_put(ctx, cid, PDF_NAME(Type), PDF_NAME(Font));
  pdf_dict_put(ctx, cid, PDF_NAME(Subtype), PDF_NAME(CIDFontType2));
  pdf_dict_put_name(ctx, cid, PDF_NAME(BaseFont), "GlyphLessFont");
  pdf_obj* info = pdf_dict_put_dict(ctx, cid, PDF_NAME(CIDSystemInfo), 3);
  pdf_dict_put_string(ctx, info, PDF_NAME(Registry), "Adobe", 5);
  pdf_dict_put_string(ctx, info, PDF_NAME(Ordering), "Identity", 8);
  pdf_dict_put_int(ctx, info, PDF_NAME(Supplement), 0);
  pdf_dict_put_drop(ctx, cid, PDF_NAME(FontDescriptor), descriptor);
  pdf_dict_put_int(ctx, cid, PDF_NAME(DW), static_cast<int64_t>(kGlyphWidth * 1000));
  pdf_dict_put_drop(ctx, cid, PDF_NAME(CIDToGIDMap), AddStream(ctx, doc, gidMap, nullptr));

  // The ToUnicode map sends each two-byte code from 0000 to FFFF to the same Unicode value. With
  // Identity-H, the codes DrawWord writes are therefore read back as the recognised text.
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
      "1 beginbfrange\n<0000> <FFFF> <0000>\nendbfrange\n"
      "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  pdf_obj* font = pdf_add_new_dict(ctx, doc, 6);
  pdf_dict_put(ctx, font, PDF_NAME(Type), PDF_NAME(Font));
  pdf_dict_put(ctx, font, PDF_NAME(Subtype), PDF_NAME(Type0));
  pdf_dict_put_name(ctx, font, PDF_NAME(BaseFont), "GlyphLessFont");
  pdf_dict_put(ctx, font, PDF_NAME(Encoding), PDF_NAME(Identity_H));
  pdf_obj* kids = pdf_dict_put_array(ctx, font, PDF_NAME(DescendantFonts), 1);
  pdf_array_push_drop(ctx, kids, cid);
  pdf_dict_put_drop(ctx, font, PDF_NAME(ToUnicode), AddStream(ctx, doc, cmap, nullptr));
  // The caller owns font; AddTextLayers drops it after the last page.
  return font;
}

void Append(std::string& out, const char* format, double a, double b = 0, double c = 0,
            double d = 0, double e = 0, double f = 0) {
  char buffer[160];
  // Arguments beyond those the format uses are ignored, and at most 159 characters are appended.
  std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e, f);
  out += buffer;
}

// One word: its characters between first and last (inclusive), stretched
// from the left end of its first box to right (page space) on the baseline.
// A word that another follows on the line ends in a blank that reaches to
// it, so text extraction finds the word break.
void DrawWord(const Model::TextLine& line, std::size_t first, std::size_t last, float right,
              bool blank, fz_matrix toUser, std::string& out) {
  // The word runs along the baseline of its first character, from that character's left edge to
  // right. Both ends are mapped into user space, so on a rotated page the text keeps the word's
  // direction.
  const Model::Char& a = line.chars[first];
  const fz_point p0 = fz_transform_point(fz_make_point(a.box.x0, a.baseline), toUser);
  const fz_point p1 = fz_transform_point(fz_make_point(right, a.baseline), toUser);
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  const double length = std::hypot(dx, dy);
  // A character without a size is drawn at size 10.
  const double size = a.size > 0 ? a.size : 10;
  const std::size_t count = last - first + 1 + (blank ? 1 : 0);
  // A word of zero length writes nothing.
  if (length <= 0) return;
  // Tz is the horizontal scale in percent, since count glyphs of 0.5 em at size are count * 0.5 *
  // size wide. Example: 4 glyphs at size 10 are 20 units wide, and stretched over a length of 40
  // the scale is 200.
  const double scale = 100 * length / (count * kGlyphWidth * size);
  std::string hex;
  for (std::size_t i = first; i <= last; ++i) {
    const char32_t c = line.chars[i].code;
    char buffer[8];
    // Codes are two bytes wide, so characters beyond U+FFFF are written as U+FFFD.
    std::snprintf(buffer, sizeof buffer, "%04X", c <= 0xFFFF ? unsigned(c) : 0xFFFDu);
    hex += buffer;
  }
  if (blank) hex += "0020";
  out += "BT 3 Tr /";
  out += kFontResource;
  Append(out, " %.2f Tf %.2f Tz ", size, scale);
  // The text matrix is a rotation by the baseline's unit direction (dx/length, dy/length), placed
  // at p0.
  Append(out, "%.5f %.5f %.5f %.5f %.2f %.2f Tm <", dx / length, dy / length, -dy / length,
         dx / length, p0.x, p0.y);
  out += hex + "> Tj ET\n";
}

std::string PageText(const Ocr::RecognizedPage& page, fz_matrix toUser) {
  std::string out;
  for (const Model::TextLine& line : page.lines) {
    // Words: runs of characters without blanks or wide gaps.
    std::vector<std::pair<std::size_t, std::size_t>> words;
    std::size_t first = 0;
    for (std::size_t i = 0; i < line.chars.size(); ++i) {
      const bool end = i + 1 == line.chars.size();
      // Blanks end a word and are not part of it; several blanks in a row add no empty word.
      if (Layout::IsSpace(line.chars[i].code)) {
        if (i > first) words.emplace_back(first, i - 1);
        first = i + 1;
      } else if (end || line.chars[i + 1].box.x0 - line.chars[i].box.x1 >
                            0.25f * std::max(line.chars[i].size, 1.f)) {
        words.emplace_back(first, i);
        first = i + 1;
      }
    }
    for (std::size_t w = 0; w < words.size(); ++w) {
      const bool more = w + 1 < words.size();
      // A word followed by another reaches to that word's left edge and gets a blank. The last
      // word ends at its own right edge.
      const float right =
          more ? line.chars[words[w + 1].first].box.x0 : line.chars[words[w].second].box.x1;
      DrawWord(line, words[w].first, words[w].second, right, more, toUser, out);
    }
  }
  return out;
}

void AddToPage(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, pdf_obj* font,
               const std::string& text) {
  // Resources may be inherited from a parent node shared with other pages. The page therefore gets
  // its own copy of the dictionary and of its Font dictionary before the font is added, so other
  // pages keep theirs unchanged.
  pdf_obj* resources = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
  resources = resources ? pdf_copy_dict(ctx, resources) : pdf_new_dict(ctx, doc, 1);
  pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Resources), resources);
  pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
  fonts = fonts ? pdf_copy_dict(ctx, fonts) : pdf_new_dict(ctx, doc, 1);
  pdf_dict_put_drop(ctx, resources, PDF_NAME(Font), fonts);
  pdf_dict_puts(ctx, fonts, kFontResource, font);

  // The page's own content may leave its graphics state changed: it runs
  // inside q ... Q, and the text comes after.
  pdf_obj* contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
  // Contents becomes an array: "q", then the original streams by reference, then "Q" with the
  // text. A page without contents gets only the two new streams.
  pdf_obj* list = pdf_new_array(ctx, doc, 4);
  pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Contents), list);
  pdf_array_push_drop(ctx, list, AddStream(ctx, doc, "q\n", nullptr));
  if (pdf_is_array(ctx, contents)) {
    for (int i = 0; i < pdf_array_len(ctx, contents); ++i)
      pdf_array_push(ctx, list, pdf_array_get(ctx, contents, i));
  } else if (contents != nullptr) {
    pdf_array_push(ctx, list, contents);
  }
  pdf_array_push_drop(ctx, list, AddStream(ctx, doc, "Q\n" + text, nullptr));
}

}  // namespace

void AddTextLayers(fz_context* ctx, pdf_document* doc, const Ocr::RecognizedPages& recognized,
                   const std::string& fontProgram) {
  // When nothing was recognised, nothing is added, not even the font.
  if (recognized.Empty()) return;
  const int count = pdf_count_pages(ctx, doc);
  pdf_obj* font = nullptr;
  for (int index = 0; index < count; ++index) {
    // Recognised pages are numbered from 1, while page indexes start at 0.
    const Ocr::RecognizedPage* page = recognized.Find(index + 1);
    if (page == nullptr) continue;
    if (font == nullptr) font = AddFont(ctx, doc, fontProgram);
    pdf_obj* pageObj = pdf_lookup_page_obj(ctx, doc, index);
    fz_rect mediabox;
    fz_matrix ctm;
    pdf_page_obj_transform(ctx, pageObj, &mediabox, &ctm);
    // Recognised positions count from the page's top left corner.
    const fz_rect bounds = fz_transform_rect(mediabox, ctm);
    const fz_matrix toUser = fz_invert_matrix(fz_concat(ctm, fz_translate(-bounds.x0, -bounds.y0)));
    AddToPage(ctx, doc, pageObj, font, PageText(*page, toUser));
  }
  pdf_drop_obj(ctx, font);
}

}  // namespace PdfSdk::PdfA
