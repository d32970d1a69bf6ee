/*
 * Builds the fixed XML parts of a presentation package as strings. Part wraps the given content in
 * the XML declaration and a root element that carries the drawing, relationship and presentation
 * namespaces plus any extra attributes. The slide master and the blank layout both embed the same
 * empty shape tree. Theme and TableStyles write their own roots, because they declare only the
 * drawing namespace. No function keeps state, so they can be called in any order.
 */
#include "slides/PresentationParts.h"

#include "slides/SlideTable.h"

namespace PdfSdk::Slides {
namespace {

// Every part starts with this declaration, including the two that do not go through Part.
constexpr const char* kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Starts with a space so it can follow the root name directly. Attributes passed to Part must also
// begin with a space, as in " type=\"blank\"".
constexpr const char* kNamespaces =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// A shape tree with only its group properties: non-visual id 1 and a transform whose offsets and
// extents are all zero. The master and the layout both embed it.
constexpr const char* kEmptyTree =
    "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" "
    "y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr></p:spTree>";

// Plain concatenation. For example, Part("p:presentationPr", "", "") gives the declaration
// followed by "<p:presentationPr" plus the three namespaces, then "></p:presentationPr>".
std::string Part(const std::string& root, const std::string& attributes,
                 const std::string& content) {
  return std::string(kDeclaration) + "<" + root + kNamespaces + attributes + ">" + content + "</" +
         root + ">";
}

}  // namespace

// The background is the theme colour bg1. The colour map links the bg and tx names to the theme's
// light and dark colours. The one layout entry refers to rId1, which the writer's
// slideMaster1.xml.rels points at slideLayout1.xml.
std::string SlideMaster() {
  return Part("p:sldMaster", "",
              std::string("<p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef>"
                          "</p:bg>") +
                  kEmptyTree +
                  "</p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" "
                  "accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" "
                  "accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
                  "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"
                  "</p:sldLayoutIdLst><p:txStyles><p:titleStyle/><p:bodyStyle/><p:otherStyle/>"
                  "</p:txStyles>");
}

// The masterClrMapping inside clrMapOvr makes the layout use the master's colour map unchanged.
std::string BlankLayout() {
  return Part("p:sldLayout", " type=\"blank\" preserve=\"1\"",
              std::string("<p:cSld name=\"Blank\">") + kEmptyTree +
                  "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>");
}

// Writes the colour, font and format schemes that the master's colour map and the phClr
// placeholders depend on.
std::string Theme() {
  auto colour = [](const char* name, const char* rgb) {
    // For example, colour("dk2", "44546A") gives "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>".
    return std::string("<a:") + name + "><a:srgbClr val=\"" + rgb + "\"/></a:" + name + ">";
  };
  auto font = [](const char* kind) {
    return std::string("<a:") + kind +
           "><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:" + kind +
           ">";
  };
  // phClr takes the colour of whatever uses the style. The same three fills serve both the fill
  // list and the background fill list.
  const std::string solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  std::string fills;
  for (int i = 0; i < 3; ++i) fills += solid;
  std::string lines;
  // Three line styles whose widths are 1, 2 and 3 times 6350, each with a solid fill, a solid dash
  // and a miter join.
  for (int w : {6350, 12700, 19050})
    lines += "<a:ln w=\"" + std::to_string(w) + "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">" +
             solid + "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>";
  std::string effects;
  for (int i = 0; i < 3; ++i) effects += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  // dk1 and lt1 are system colours, with lastClr as their stored value. The other ten scheme
  // colours come from the colour lambda, in scheme order.
  return std::string(kDeclaration) +
         "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "name=\"Texavo\"><a:themeElements><a:clrScheme name=\"Texavo\">" +
         "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
         "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>" +
         colour("dk2", "44546A") + colour("lt2", "E7E6E6") + colour("accent1", "4472C4") +
         colour("accent2", "ED7D31") + colour("accent3", "A5A5A5") + colour("accent4", "FFC000") +
         colour("accent5", "5B9BD5") + colour("accent6", "70AD47") + colour("hlink", "0563C1") +
         colour("folHlink", "954F72") + "</a:clrScheme><a:fontScheme name=\"Texavo\">" +
         font("majorFont") + font("minorFont") +
         "</a:fontScheme><a:fmtScheme name=\"Texavo\"><a:fillStyleLst>" + fills +
         "</a:fillStyleLst><a:lnStyleLst>" + lines + "</a:lnStyleLst><a:effectStyleLst>" + effects +
         "</a:effectStyleLst><a:bgFillStyleLst>" + fills +
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
         "<a:extraClrSchemeLst/></a:theme>";
}

std::string PresentationProperties() { return Part("p:presentationPr", "", ""); }

std::string ViewProperties() {
  return Part("p:viewPr", "",
              "<p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"94660\"/>"
              "</p:normalViewPr>");
}

// The default table style is kPlainTableStyle, the same id that AddTable writes into each table's
// tableStyleId.
std::string TableStyles() {
  return std::string(kDeclaration) +
         "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" def=\"" +
         kPlainTableStyle + "\"/>";
}

}  // namespace PdfSdk::Slides
