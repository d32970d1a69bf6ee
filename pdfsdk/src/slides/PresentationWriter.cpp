/*
 * Collects the slides of a presentation into a zip package and writes the package to a file at the
 * end. AddSlide places each page through PlacementOf, which fixes the slide size from the first
 * page. It then builds the slide XML from the background, the drawn objects, the framed tables and
 * the text boxes, and stores the slide part with its relationships. Each image goes through Media,
 * which stores identical bytes once in a temporary folder and records whether PNG or JPEG parts
 * exist. A failed store is kept in storeError_ and reported by every later AddSlide and by Finish.
 * Finish writes the presentation part, its relationships, the content types and the fixed parts
 * from PresentationParts.
 */
#include "slides/PresentationWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <string_view>

#include "image/ImageEncoders.h"
#include "pdfsdk/Log.h"
#include "pdfsdk/Status.h"
#include "slides/PresentationParts.h"
#include "slides/SlideObjects.h"
#include "slides/SlideTable.h"
#include "slides/SlideText.h"
#include "word/PackageParts.h"

namespace PdfSdk::Slides {
namespace {

// The sizes a slide may have: one inch to 56 inches a side.
constexpr float kMinSide = 72.f, kMaxSide = 4032.f;

// Prefix of the presentation content types. Finish appends the part kind, as in kPml +
// "slide+xml".
const std::string kPml = "application/vnd.openxmlformats-officedocument.presentationml.";

// Encoded bytes plus the extension that Media uses for the part name and its content type.
struct Encoded {
  std::vector<std::uint8_t> data;
  std::string ext;
};

// Writes the image into a growing memory buffer. If the stream cannot be opened, or WriteImage
// returns nonzero, the result is empty.
std::vector<std::uint8_t> Encode(const detail::Raster& raster, detail::ImageFormat format) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&buffer, &size);
  if (f == nullptr) return {};
  const int status = detail::WriteImage(f, raster, format);
  // The buffer and size are only final once the stream is closed, so fclose must come before they
  // are read.
  std::fclose(f);
  std::vector<std::uint8_t> out;
  if (status == 0) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// PNG keeps drawings sharp and small; photographs and gradients are far
// smaller as JPEG. The smaller one wins.
Encoded EncodeBackground(const PageDrawing::Pixels& pixels) {
  detail::Raster raster;
  raster.width = pixels.width;
  raster.height = pixels.height;
  raster.components = 3;
  // The rows are packed RGB with no padding. For example, a width of 1000 gives 3000 bytes per
  // row.
  raster.stride = static_cast<std::ptrdiff_t>(pixels.width) * 3;
  raster.samples = pixels.rgb.data();
  raster.dpi = static_cast<int>(kBackgroundDpi);
  Encoded png{Encode(raster, detail::ImageFormat::Png), "png"};
  Encoded jpeg{Encode(raster, detail::ImageFormat::Jpeg), "jpeg"};
  // If the PNG fails, the JPEG is returned, even if it is empty too.
  if (png.data.empty()) return jpeg;
  // JPEG wins only when it is under half the PNG size. With a 900 KB PNG, a 400 KB JPEG is chosen,
  // but a 500 KB JPEG loses to the PNG.
  return !jpeg.data.empty() && jpeg.data.size() < png.data.size() / 2 ? jpeg : png;
}

// The loops add off, chOff, ext and chExt in that order. The move then gives off, ext, chOff,
// chExt.
xml_node GroupProperties(xml_node tree) {
  xml_node nv = NonVisual(tree, "p:nvGrpSpPr", 1, "");
  Add(nv, "p:cNvGrpSpPr");
  Add(nv, "p:nvPr");
  xml_node xfrm = Add(Add(tree, "p:grpSpPr"), "a:xfrm");
  for (const char* name : {"a:off", "a:chOff"}) {
    xml_node n = Add(xfrm, name);
    n.append_attribute("x") = 0;
    n.append_attribute("y") = 0;
  }
  for (const char* name : {"a:ext", "a:chExt"}) {
    xml_node n = Add(xfrm, name);
    n.append_attribute("cx") = 0;
    n.append_attribute("cy") = 0;
  }
  // a:chOff must follow a:off: move a:ext up.
  xfrm.insert_move_after(xfrm.child("a:ext"), xfrm.child("a:off"));
  return tree;
}

// A figure drawn with paths as a picture of its own, where the page drew it.
template <typename StoreImage>
void AddFigure(xml_node tree, const PageDrawing& drawing, std::size_t k, StoreImage& image,
               const Placement& at, int& id) {
  // If rendering throws, the error is logged and png stays empty. Then the figure is skipped and
  // id is not advanced.
  std::vector<std::uint8_t> png;
  try {
    png = drawing.RenderFigure(k, kFigureDpi);
  } catch (const std::exception& e) {
    WriteLog(std::string("PresentationWriter::AddSlide: ") + e.what());
  }
  // id is passed by reference, so the caller's counter only moves past a picture that was actually
  // added.
  const std::string rel = png.empty() ? std::string() : image(png, "png");
  if (rel.empty()) return;
  Picture pic;
  pic.box = drawing.FigureBox(k);
  AddPicture(tree, pic, rel, at, id++);
}

}  // namespace

// The first slide fixes deckScale_, width_ and height_, and every later page is fitted into that
// size. For a 5000×2000 page the scale is 4032/5000 = 0.8064, giving a 4032×1613 slide. For a
// 10000×50 page the short side wants 72/50 = 1.44 but the long side caps it at 0.4032, so the
// slide is 4032×20.
Placement PresentationWriter::PlacementOf(const Model::Page& page) {
  // Taking at least 1 avoids dividing by zero for a page of zero size.
  const float w = std::max(1.f, page.width), h = std::max(1.f, page.height);
  if (slides_ == 0) {
    deckScale_ = 1;
    if (std::max(w, h) > kMaxSide) deckScale_ = kMaxSide / std::max(w, h);
    if (std::min(w, h) * deckScale_ < kMinSide)
      deckScale_ = std::min(kMinSide / std::min(w, h), kMaxSide / std::max(w, h));
    width_ = std::round(w * deckScale_);
    height_ = std::round(h * deckScale_);
  }
  Placement at;
  // Uses the smaller scale and centres the page. For a 792×612 page on a 612×792 slide, the scale
  // is 612/792 ≈ 0.773, dx is 0 and dy is (792 − 473)/2 ≈ 159.5.
  at.scale = std::min(width_ / w, height_ / h);
  at.dx = (width_ - w * at.scale) / 2;
  at.dy = (height_ - h * at.scale) / 2;
  return at;
}

// Identical bytes map to the same (hash, size) key and reuse one part. Names count up from image1
// in storage order.
std::string PresentationWriter::Media(const std::vector<std::uint8_t>& data,
                                      const std::string& ext) {
  const std::size_t hash = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  const auto key = std::make_pair(hash, data.size());
  if (auto found = media_.find(key); found != media_.end()) return found->second;
  const std::string name = "image" + std::to_string(media_.size() + 1) + "." + ext;
  const std::string stored = temp_.Store(name, data);
  // A failed store is not put in media_, so a later call with the same data tries again. The error
  // stays recorded either way.
  if (stored.empty()) {
    storeError_ = errno != 0 ? errno : EIO;
    return {};
  }
  package_.AddFile("ppt/media/" + name, stored);
  (ext == "png" ? png_ : jpeg_) = true;
  return media_[key] = "media/" + name;
}

int PresentationWriter::AddSlide(const Layout::PageLayout& layout, const Model::Page& page,
                                 PageDrawing* drawing) {
  const Placement at = PlacementOf(page);
  // The page fills the slide when both centring offsets are under half a point. Only then does the
  // background go into p:bg; otherwise it is drawn over the page box, so the margins stay empty.
  const bool fills = at.dx < 0.5f && at.dy < 0.5f;
  // Incremented before naming, so the first slide is slide1.xml.
  ++slides_;
  // rId1 is always the layout. Each image call adds the next rId, starting at rId2, even when
  // Media returns a part already used on this slide.
  std::vector<Word::Relationship> rels = {{"rId1",
                                           std::string(Word::kRelationshipTypes) + "slideLayout",
                                           "../slideLayouts/slideLayout1.xml"}};
  auto image = [&](const std::vector<std::uint8_t>& data, const std::string& ext) {
    const std::string part = Media(data, ext);
    if (part.empty()) return std::string();
    const std::string id = "rId" + std::to_string(rels.size() + 1);
    rels.push_back({id, std::string(Word::kRelationshipTypes) + "image", "../" + part});
    return id;
  };

  // Tables drawn with rules or shading first: they take what they draw
  // themselves. Text aligned in columns without them reads better, and
  // stands where it stood, as text boxes.
  pugi::xml_document tables;
  // id 1 belongs to the group properties of the shape tree. Table frames are built first, into a
  // separate document, so AddTable can take the shapes that become their borders and fills. They
  // are then copied into the tree in reading order further down.
  int id = 2;
  for (const Layout::Block& b : layout.blocks)
    if (drawing != nullptr && b.kind == Layout::BlockKind::Table && AsFrame(b.table))
      AddTable(tables, b.table, *drawing, at, id++, &widths_);
  if (drawing != nullptr) {
    std::vector<Model::Rect> figures;
    for (const Layout::Block& b : layout.blocks)
      if (b.kind == Layout::BlockKind::Figure && b.figure.drawn) figures.push_back(b.box);
    // The boxes of drawn figures are passed to Settle before the background and the objects are
    // read from the drawing.
    drawing->Settle(figures);
  }

  pugi::xml_document doc;
  xml_node root = doc.append_child("p:sld");
  root.append_attribute("xmlns:a") = kNsA;
  root.append_attribute("xmlns:r") = kNsR;
  root.append_attribute("xmlns:p") = kNsP;
  xml_node csld = Add(root, "p:cSld");
  xml_node bg = Add(csld, "p:bg");
  // The group properties have to be the first child of p:spTree.
  xml_node tree = GroupProperties(Add(csld, "p:spTree"));
  const Model::Rect pageBox{0, 0, page.width, page.height};
  if (drawing == nullptr) {
    // Nothing of the page could be read but its text.
  } else if (drawing->HasBackground()) {
    Encoded picture;
    try {
      // If rendering or encoding throws, picture stays empty and the slide gets no background
      // picture.
      picture = EncodeBackground(drawing->RenderBackground(kBackgroundDpi));
    } catch (const std::exception& e) {
      WriteLog(std::string("PresentationWriter::AddSlide: ") + e.what());
    }
    const std::string rel = picture.data.empty() ? std::string() : image(picture.data, picture.ext);
    if (!rel.empty() && fills) {
      // Builds bgPr as a stretched blipFill followed by an effectLst.
      xml_node fill = Add(Add(bg, "p:bgPr"), "a:blipFill");
      fill.append_attribute("dpi") = 0;
      fill.append_attribute("rotWithShape") = 1;
      Add(fill, "a:blip").append_attribute("r:embed") = rel.c_str();
      Add(Add(fill, "a:stretch"), "a:fillRect");
      Add(bg.child("p:bgPr"), "a:effectLst");
    } else if (!rel.empty()) {
      AddLockedPicture(tree, pageBox, rel, at, id++);
    }
  } else if (drawing->PageColor() != 0xFFFFFF) {
    if (fills) {
      xml_node pr = Add(bg, "p:bgPr");
      SolidFill(pr, drawing->PageColor());
      Add(pr, "a:effectLst");
    } else {
      Shape paper;
      paper.box = pageBox;
      paper.filled = true;
      paper.fillColor = drawing->PageColor();
      AddShape(tree, paper, at, id++);
    }
  }
  // If nothing was added to p:bg, it is removed and the slide keeps the master's background.
  if (!bg.first_child()) csld.remove_child(bg);

  const std::vector<DrawnObject> objects =
      drawing != nullptr ? drawing->Objects() : std::vector<DrawnObject>{};
  // Objects come in drawing order. Each index points into Shapes, into Pictures, or at a figure of
  // the drawing, depending on the kind.
  for (const DrawnObject& o : objects) {
    if (o.kind == DrawnObject::Kind::Shape) {
      AddShape(tree, drawing->Shapes()[o.index], at, id++);
    } else if (o.kind == DrawnObject::Kind::Picture) {
      const Picture& pic = drawing->Pictures()[o.index];
      const Model::Image& img = page.images[pic.image];
      // Any image format other than "jpeg" is stored with the png extension.
      const std::string rel = image(img.data, img.format == "jpeg" ? "jpeg" : "png");
      if (!rel.empty()) AddPicture(tree, pic, rel, at, id++);
    } else {
      AddFigure(tree, *drawing, o.index, image, at, id);
    }
  }
  // Text and tables in reading order, the running header first. Text the
  // page set faded keeps its transparency over what lies behind it.
  auto text = [&](const Layout::Paragraph& p) {
    const float opacity =
        drawing != nullptr && !p.lines.empty() ? drawing->TextOpacity(p.lines.front().box) : 1;
    AddTextBoxes(tree, p, at, id, {opacity, &widths_});
  };
  for (const Layout::Paragraph& p : layout.header) text(p);
  // Frames are used in the order AddTable built them, under the same AsFrame and drawing test.
  // Without a drawing there are no frames, so a table falls through to its cells' text.
  xml_node frame = tables.first_child();
  for (const Layout::Block& b : layout.blocks) {
    if (b.kind == Layout::BlockKind::Paragraph) {
      text(b.paragraph);
    } else if (b.kind == Layout::BlockKind::Table && frame && AsFrame(b.table)) {
      tree.append_copy(frame);
      frame = frame.next_sibling();
    } else if (b.kind == Layout::BlockKind::Table) {
      for (const Layout::Cell& cell : b.table.cells)
        for (const Layout::Paragraph& p : cell.paragraphs) text(p);
    }
  }
  for (const Layout::Paragraph& p : layout.footer) text(p);
  Add(Add(root, "p:clrMapOvr"), "a:masterClrMapping");

  const std::string name = "slide" + std::to_string(slides_) + ".xml";
  package_.AddText("ppt/slides/" + name, Word::Serialise(doc));
  package_.AddText("ppt/slides/_rels/" + name + ".rels", Word::Relationships(rels));
  // Also fails when a store failed on an earlier slide, because storeError_ is never reset.
  return storeError_ != 0 ? StatusCode::FromErrno(storeError_) : StatusCode::Success;
}

int PresentationWriter::Finish(const std::string& path) {
  // A store error takes precedence, and a deck with no slides is refused.
  if (storeError_ != 0) return StatusCode::FromErrno(storeError_);
  if (slides_ == 0) return StatusCode::Failed;
  const std::string rel = Word::kRelationshipTypes;
  // Slide relationships are named rIdSlide1, rIdSlide2 and so on, so they never clash with these
  // fixed ids.
  std::vector<Word::Relationship> rels = {
      {"rId1", rel + "slideMaster", "slideMasters/slideMaster1.xml"},
      {"rId2", rel + "theme", "theme/theme1.xml"},
      {"rId3", rel + "presProps", "presProps.xml"},
      {"rId4", rel + "viewProps", "viewProps.xml"},
      {"rId5", rel + "tableStyles", "tableStyles.xml"}};
  Word::ContentTypeList types;
  // A default content type is added only for an image type that Media actually stored.
  if (png_) types.defaults.emplace_back("png", "image/png");
  if (jpeg_) types.defaults.emplace_back("jpeg", "image/jpeg");
  types.overrides = {
      {"/ppt/presentation.xml", kPml + "presentation.main+xml"},
      {"/ppt/slideMasters/slideMaster1.xml", kPml + "slideMaster+xml"},
      {"/ppt/slideLayouts/slideLayout1.xml", kPml + "slideLayout+xml"},
      {"/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml"},
      {"/ppt/presProps.xml", kPml + "presProps+xml"},
      {"/ppt/viewProps.xml", kPml + "viewProps+xml"},
      {"/ppt/tableStyles.xml", kPml + "tableStyles+xml"},
      {"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
      {"/docProps/app.xml",
       "application/vnd.openxmlformats-officedocument.extended-properties+xml"}};

  pugi::xml_document doc;
  xml_node root = doc.append_child("p:presentation");
  root.append_attribute("xmlns:a") = kNsA;
  root.append_attribute("xmlns:r") = kNsR;
  root.append_attribute("xmlns:p") = kNsP;
  xml_node master = Add(Add(root, "p:sldMasterIdLst"), "p:sldMasterId");
  master.append_attribute("id") = 2147483648U;
  master.append_attribute("r:id") = "rId1";
  xml_node list = Add(root, "p:sldIdLst");
  for (int i = 1; i <= slides_; ++i) {
    const std::string id = "rIdSlide" + std::to_string(i);
    const std::string name = "slide" + std::to_string(i) + ".xml";
    rels.push_back({id, rel + "slide", "slides/" + name});
    types.overrides.emplace_back("/ppt/slides/" + name, kPml + "slide+xml");
    xml_node s = Add(list, "p:sldId");
    // Slide ids run from 256 upward: 256 for the first slide, 257 for the second.
    s.append_attribute("id") = 255 + i;
    s.append_attribute("r:id") = id.c_str();
  }
  xml_node size = Add(root, "p:sldSz");
  // The size fixed by the first page, as set in PlacementOf.
  size.append_attribute("cx") = Emu(width_);
  size.append_attribute("cy") = Emu(height_);
  xml_node notes = Add(root, "p:notesSz");
  notes.append_attribute("cx") = 6858000;
  notes.append_attribute("cy") = 9144000;

  package_.AddText("[Content_Types].xml", Word::ContentTypes(types));
  package_.AddText("_rels/.rels", Word::PackageRelationships("ppt/presentation.xml"));
  package_.AddText("ppt/presentation.xml", Word::Serialise(doc));
  package_.AddText("ppt/_rels/presentation.xml.rels", Word::Relationships(rels));
  package_.AddText("ppt/slideMasters/slideMaster1.xml", SlideMaster());
  package_.AddText(
      "ppt/slideMasters/_rels/slideMaster1.xml.rels",
      Word::Relationships({{"rId1", rel + "slideLayout", "../slideLayouts/slideLayout1.xml"},
                           {"rId2", rel + "theme", "../theme/theme1.xml"}}));
  package_.AddText("ppt/slideLayouts/slideLayout1.xml", BlankLayout());
  package_.AddText(
      "ppt/slideLayouts/_rels/slideLayout1.xml.rels",
      Word::Relationships({{"rId1", rel + "slideMaster", "../slideMasters/slideMaster1.xml"}}));
  package_.AddText("ppt/theme/theme1.xml", Theme());
  package_.AddText("ppt/presProps.xml", PresentationProperties());
  package_.AddText("ppt/viewProps.xml", ViewProperties());
  package_.AddText("ppt/tableStyles.xml", TableStyles());
  package_.AddText("docProps/core.xml", Word::CoreProperties(title_));
  package_.AddText("docProps/app.xml", Word::AppProperties());
  // The package write's status is returned as it is.
  return package_.Write(path);
}

}  // namespace PdfSdk::Slides
