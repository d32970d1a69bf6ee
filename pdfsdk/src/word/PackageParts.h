#pragma once
// The parts every Office Open XML package carries, whatever its kind:
// content types, relationships and the document properties.
#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

namespace PdfSdk::Word {

// The namespace of the relationship types ("...relationships/image").
inline constexpr const char* kRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// An XML document as compact text with its declaration.
std::string Serialise(const pugi::xml_document& doc);

// Appends node's markup (without declaration) to out.
void AppendMarkup(std::string& out, pugi::xml_node node);

struct ContentTypeList {
  std::vector<std::pair<std::string, std::string>> defaults;   // extension, type
  std::vector<std::pair<std::string, std::string>> overrides;  // "/part", type
};
// "[Content_Types].xml"; rels and xml are declared always.
std::string ContentTypes(const ContentTypeList& types);

struct Relationship {
  std::string id;
  std::string type;  // full type URI
  std::string target;
};
std::string Relationships(const std::vector<Relationship>& rels);

// "docProps/core.xml" and "docProps/app.xml".
std::string CoreProperties(const std::string& title);
std::string AppProperties();

// The package relationships of "_rels/.rels": the main part and the properties.
std::string PackageRelationships(const std::string& mainPart);

}  // namespace PdfSdk::Word
