/*
 * Reads a PDF from outside and collects into a Conformance the facts that PDF/A-2B needs. Inspect
 * opens the file through detail::FzDocument and notes encryption. It then runs InspectObjects
 * inside fz_try, which reads the XMP identification, looks for a GTS_PDFA1 output intent with a
 * profile stream, and counts the fonts that are not embedded. A MuPDF error anywhere in that scan
 * ends it and leaves opened false, so a half-read file never passes IsPdfA2B.
 */
#include "pdfa/Conformance.h"

#include <cctype>
#include <exception>

#include "Context.h"

namespace PdfSdk::PdfA {
namespace {

// The value of an XMP property written as an element or as an attribute:
// <pdfaid:part>2</pdfaid:part> or pdfaid:part="2".
std::string XmpValue(const std::string& xmp, const std::string& name) {
  // Each occurrence of name is tried in turn. An occurrence with nothing readable after it, such
  // as the closing tag </pdfaid:part> followed by a line break, is skipped for the next one.
  std::size_t at = xmp.find(name);
  while (at != std::string::npos) {
    std::size_t p = at + name.size();
    // Separators of both forms are skipped. For pdfaid:part="2" the '=' and '"' go, and for
    // <pdfaid:part>2< the '>' goes; the value is the run of letters and digits that follows, "2"
    // in both cases.
    while (p < xmp.size() &&
           (xmp[p] == ' ' || xmp[p] == '=' || xmp[p] == '>' || xmp[p] == '"' || xmp[p] == '\''))
      ++p;
    std::string value;
    while (p < xmp.size() && std::isalnum(static_cast<unsigned char>(xmp[p]))) value += xmp[p++];
    if (!value.empty()) return value;
    at = xmp.find(name, at + 1);
  }
  return {};
}

// True when the font's glyphs are in the file. Type3 fonts draw their glyphs with content streams,
// so they count as embedded; a Type0 font is judged by the descriptor of its first descendant.
bool Embedded(fz_context* ctx, pdf_obj* font) {
  pdf_obj* subtype = pdf_dict_get(ctx, font, PDF_NAME(Subtype));
  if (pdf_name_eq(ctx, subtype, PDF_NAME(Type3))) return true;
  if (pdf_name_eq(ctx, subtype, PDF_NAME(Type0)))
    font = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
  pdf_obj* descriptor = pdf_dict_get(ctx, font, PDF_NAME(FontDescriptor));
  return pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile)) ||
         pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)) ||
         pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3));
}

void InspectObjects(fz_context* ctx, pdf_document* doc, Conformance& out) {
  pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
  pdf_obj* metadata = pdf_dict_get(ctx, root, PDF_NAME(Metadata));
  if (pdf_is_stream(ctx, metadata)) {
    fz_buffer* buf = pdf_load_stream(ctx, metadata);
    unsigned char* data = nullptr;
    const std::size_t len = fz_buffer_storage(ctx, buf, &data);
    const std::string xmp(reinterpret_cast<const char*>(data), len);
    fz_drop_buffer(ctx, buf);
    const std::string part = XmpValue(xmp, "pdfaid:part");
    // A missing part gives 0, which IsPdfA2B rejects.
    out.part = part.empty() ? 0 : std::atoi(part.c_str());
    out.conformance = XmpValue(xmp, "pdfaid:conformance");
  }
  pdf_obj* intents = pdf_dict_get(ctx, root, PDF_NAME(OutputIntents));
  for (int i = 0; i < pdf_array_len(ctx, intents); ++i) {
    pdf_obj* intent = pdf_array_get(ctx, intents, i);
    if (std::string(pdf_to_name(ctx, pdf_dict_get(ctx, intent, PDF_NAME(S)))) == "GTS_PDFA1" &&
        pdf_is_stream(ctx, pdf_dict_get(ctx, intent, PDF_NAME(DestOutputProfile))))
      out.outputIntent = true;
  }
  // Every object is loaded and dropped again. CID fonts are left out here because they are judged
  // through the Type0 font that holds them, so each composite font counts once.
  const int count = pdf_xref_len(ctx, doc);
  for (int num = 1; num < count; ++num) {
    pdf_obj* obj = pdf_load_object(ctx, doc, num);
    if (pdf_is_dict(ctx, obj) &&
        pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Font)) &&
        !pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(CIDFontType0)) &&
        !pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(CIDFontType2)) &&
        !Embedded(ctx, obj))
      ++out.fontsNotEmbedded;
    pdf_drop_obj(ctx, obj);
  }
}

}  // namespace

// Example: PDF/A part 2 conformance "B", an output intent, 0 fonts not embedded.
std::string Conformance::Describe() const {
  if (!opened) return "the file does not open";
  return "PDF/A part " + std::to_string(part) + " conformance \"" + conformance + "\", " +
         (outputIntent ? "an output intent" : "no output intent") + ", " +
         std::to_string(fontsNotEmbedded) + " fonts not embedded" +
         (encrypted ? ", encrypted" : "");
}

Conformance Inspect(const std::string& path, const std::string& password) {
  Conformance out;
  try {
    detail::FzDocument document(path, password);
    pdf_document* doc = document.pdf();
    // A file that opens but is not a PDF returns with opened still false.
    if (doc == nullptr) return out;
    fz_context* ctx = document.ctx();
    out.encrypted = doc->crypt != nullptr;
    int failed = 0;
    // fz_var keeps failed reliable across the jump that fz_catch is reached by.
    fz_var(failed);
    fz_try(ctx) { InspectObjects(ctx, doc, out); }
    fz_catch(ctx) { failed = 1; }
    out.opened = failed == 0;
  } catch (const std::exception&) {
    out.opened = false;
  }
  return out;
}

}  // namespace PdfSdk::PdfA
