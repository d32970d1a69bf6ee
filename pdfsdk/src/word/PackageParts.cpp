/*
 * Builds the fixed XML parts of an Office Open XML package with pugixml and turns them into
 * compact strings. Each part function makes its own xml_document, fills it and hands it to
 * Serialise, which writes it through StringSink into a std::string with a declaration and no
 * indentation. AppendMarkup does the same for a single node, without the declaration.
 * PackageRelationships ties the package root to the main part and to the two property parts that
 * CoreProperties and AppProperties produce.
 */
#include "word/PackageParts.h"

#include "word/WriterCommon.h"

namespace PdfSdk::Word {
namespace {

// An xml_writer that appends every chunk pugixml hands it to a string held by reference, so the
// string must outlive the sink.
struct StringSink : pugi::xml_writer {
  std::string& out;
  explicit StringSink(std::string& o) : out(o) {}
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

std::string Serialise(const pugi::xml_document& doc) {
  std::string out;
  StringSink sink(out);
  // An empty indent with raw format gives a single line of markup; save writes the XML declaration
  // first, which print in AppendMarkup does not.
  doc.save(sink, "", pugi::format_raw);
  return out;
}

void AppendMarkup(std::string& out, pugi::xml_node node) {
  StringSink sink(out);
  node.print(sink, "", pugi::format_raw);
}

std::string ContentTypes(const ContentTypeList& types) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Types");
  root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
  // Adds one Default or Override child: kind is the element name and key the attribute that
  // carries name.
  auto add = [&](const char* kind, const char* key, const std::string& name,
                 const std::string& type) {
    pugi::xml_node n = root.append_child(kind);
    n.append_attribute(key) = name.c_str();
    n.append_attribute("ContentType") = type.c_str();
  };
  // The relationships and plain XML defaults always come first. The caller's defaults follow in
  // the order given, unchecked against these two or against each other, and the overrides come
  // last.
  add("Default", "Extension", "rels", "application/vnd.openxmlformats-package.relationships+xml");
  add("Default", "Extension", "xml", "application/xml");
  for (const auto& [ext, type] : types.defaults) add("Default", "Extension", ext, type);
  for (const auto& [part, type] : types.overrides) add("Override", "PartName", part, type);
  return Serialise(doc);
}

std::string Relationships(const std::vector<Relationship>& rels) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Relationships");
  root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
  // Written in the order given; ids are taken as they are, with no check for duplicates.
  for (const Relationship& rel : rels) {
    pugi::xml_node r = root.append_child("Relationship");
    r.append_attribute("Id") = rel.id.c_str();
    r.append_attribute("Type") = rel.type.c_str();
    r.append_attribute("Target") = rel.target.c_str();
  }
  return Serialise(doc);
}

std::string CoreProperties(const std::string& title) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("cp:coreProperties");
  root.append_attribute("xmlns:cp") =
      "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
  root.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
  root.append_attribute("xmlns:dcterms") = "http://purl.org/dc/terms/";
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  // The title goes through CleanText before it is set as element text; pugixml escapes markup
  // characters when it saves.
  root.append_child("dc:title").text().set(CleanText(title).c_str());
  // The creator is a fixed name, not taken from the source.
  root.append_child("dc:creator").text().set("LumraTexavo");
  return Serialise(doc);
}

std::string AppProperties() {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Properties");
  root.append_attribute("xmlns") =
      "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
  root.append_child("Application").text().set("LumraTexavo");
  return Serialise(doc);
}

// The ids rId1 to rId3 are fixed: the main part first, then the core and app properties at the
// paths their parts are stored under.
std::string PackageRelationships(const std::string& mainPart) {
  return Relationships(
      {{"rId1", std::string(kRelationshipTypes) + "officeDocument", mainPart},
       {"rId2",
        "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
        "docProps/core.xml"},
       {"rId3", std::string(kRelationshipTypes) + "extended-properties", "docProps/app.xml"}});
}

}  // namespace PdfSdk::Word
