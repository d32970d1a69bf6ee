/*
 * Reads a zip package into a map from entry name to raw bytes, and checks such a map the way an
 * Office Open XML reader would meet it. ExpectSoundPackage first loads the content types, then
 * visits every part. It parses XML and relationship parts, and resolves each internal relationship
 * target with Resolve against the folder that holds its _rels folder. Problems are reported
 * through gtest expectations, so one call can report many at once.
 */
#include "OoxmlPackage.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <pugixml.hpp>

#include <set>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// "ppt/slides/" + "../media/a.png" -> "ppt/media/a.png".
std::string Resolve(const std::string& base, const std::string& target) {
  // A target starting with '/' is already package-absolute, so only the slash is dropped:
  // "/ppt/a.xml" gives "ppt/a.xml".
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::vector<std::string> parts;
  std::string path = base + target, piece;
  // Runs one past the end so the last segment is flushed like one ended by a slash; ".." drops the
  // previously kept segment (nothing when none is kept), while "." and the empty segments of
  // doubled slashes are skipped.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') {
      piece += path[i];
      continue;
    }
    if (piece == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    piece.clear();
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace

std::map<std::string, std::string> ReadZip(const std::string& path) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (za == nullptr) throw std::runtime_error("not a zip file: " + path);
  std::map<std::string, std::string> parts;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    zip_file_t* f = zip_fopen_index(za, i, 0);
    // The buffer is sized from the entry's stat and a short read throws, so each stored part holds
    // exactly that many bytes.
    std::string data(st.size, '\0');
    if (f == nullptr || zip_fread(f, data.data(), st.size) != static_cast<zip_int64_t>(st.size))
      throw std::runtime_error(std::string("cannot read ") + st.name);
    zip_fclose(f);
    parts[st.name] = std::move(data);
  }
  zip_close(za);
  return parts;
}

void ExpectSoundPackage(const std::map<std::string, std::string>& parts,
                        const std::string& mainPart) {
  // ASSERT ends the whole check here, since no part's content type can be looked up without this
  // part.
  ASSERT_TRUE(parts.count("[Content_Types].xml"));
  pugi::xml_document types;
  ASSERT_TRUE(types.load_string(parts.at("[Content_Types].xml").c_str()));
  std::set<std::string> defaults, overrides;
  for (pugi::xml_node d : types.child("Types").children("Default"))
    defaults.insert(d.attribute("Extension").value());
  for (pugi::xml_node o : types.child("Types").children("Override"))
    overrides.insert(o.attribute("PartName").value());
  for (const auto& [name, data] : parts) {
    if (name == "[Content_Types].xml") continue;
    // For a name without a dot, find_last_of returns npos and npos + 1 wraps to 0, so the whole
    // name is taken as its extension.
    const std::string ext = name.substr(name.find_last_of('.') + 1);
    EXPECT_TRUE(defaults.count(ext) || overrides.count("/" + name))
        << name << " has no content type";
    if (ext == "xml" || ext == "rels") {
      pugi::xml_document doc;
      EXPECT_TRUE(doc.load_buffer(data.data(), data.size())) << name << " is not well-formed";
    }
    if (ext != "rels") continue;
    // "word/_rels/document.xml.rels" -> targets relative to "word/".
    const std::string base = name.substr(0, name.find("_rels/"));
    pugi::xml_document rels;
    rels.load_buffer(data.data(), data.size());
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
      if (std::string(r.attribute("TargetMode").value()) == "External") continue;
      const std::string target = Resolve(base, r.attribute("Target").value());
      EXPECT_TRUE(parts.count(target)) << name << " points at missing " << target;
    }
  }
  // Override part names start with '/', which zip entry names lack, so it is cut before the
  // lookup.
  for (const std::string& o : overrides) EXPECT_TRUE(parts.count(o.substr(1))) << o;
  ASSERT_TRUE(parts.count("_rels/.rels"));
  // A plain text search: the package relationships must contain exactly Target="mainPart", with no
  // leading slash or other spelling.
  EXPECT_NE(parts.at("_rels/.rels").find("Target=\"" + mainPart + "\""), std::string::npos);
}

}  // namespace testsupport
