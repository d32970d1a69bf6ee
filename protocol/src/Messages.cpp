#include "protocol/Messages.h"

#include <json/json.h>

#include <concepts>
#include <memory>
#include <sstream>
#include <type_traits>

namespace protocol {
namespace {

std::string Write(const Json::Value& root) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  // Json::Value keeps object members in a std::map, so keys come out in
  // ascending byte order.
  return Json::writeString(builder, root) + "\n";
}

// Parses the whole text as one JSON object; false for anything else.
bool Parse(const std::string& text, Json::Value* root) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["failIfExtra"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), root, &errors)) return false;
  } catch (const std::exception&) {
    return false;
  }
  return root->isObject();
}

// Field readers: an absent key keeps the empty value; a present key of another
// JSON type makes the body unreadable.
bool Get(const Json::Value& root, const char* key, std::string* out) {
  const Json::Value* v = root.find(key, key + std::char_traits<char>::length(key));
  if (!v) return true;
  if (!v->isString()) return false;
  *out = v->asString();
  return true;
}

bool Get(const Json::Value& root, const char* key, int* out) {
  const Json::Value* v = root.find(key, key + std::char_traits<char>::length(key));
  if (!v) return true;
  if (!v->isInt() || v->isBool()) return false;
  *out = v->asInt();
  return true;
}

bool Get(const Json::Value& root, const char* key, bool* out) {
  const Json::Value* v = root.find(key, key + std::char_traits<char>::length(key));
  if (!v) return true;
  if (!v->isBool()) return false;
  *out = v->asBool();
  return true;
}

// Each body's keys, listed once for the writer and the reader: visit(key,
// field) is called in order and returns false to stop.
template <typename T, typename Body>
concept BodyOf = std::same_as<std::remove_const_t<T>, Body>;

bool Fields(BodyOf<FileRequest> auto& b, auto visit) {
  return visit("filePath", b.filePath) && visit("passWord", b.passWord);
}

bool Fields(BodyOf<ConversionRequest> auto& b, auto visit) {
  return visit("filePath", b.filePath) && visit("passWord", b.passWord) &&
         visit("convertRange", b.convertRange) && visit("ocrLang", b.ocrLang) &&
         visit("outPath", b.outPath) && visit("docType", b.docType) &&
         visit("recMode", b.recMode) && visit("bOCR", b.bOCR) &&
         visit("imageConversionType", b.imageConversionType) && visit("imageType", b.imageType) &&
         visit("filepaths", b.filepaths) && visit("bConvertToPDF", b.bConvertToPDF);
}

bool Fields(BodyOf<PageCountResponse> auto& b, auto visit) {
  return visit("countPage", b.countPage) && visit("errorCode", b.errorCode) &&
         visit("errorMsg", b.errorMsg);
}

bool Fields(BodyOf<PasswordResponse> auto& b, auto visit) {
  return visit("errorCode", b.errorCode) && visit("errorMsg", b.errorMsg);
}

bool Fields(BodyOf<StatusResponse> auto& b, auto visit) {
  return visit("jobStatus", b.jobStatus) && visit("errorCode", b.errorCode) &&
         visit("errorMsg", b.errorMsg) && visit("Progress", b.Progress);
}

template <typename Body>
std::string WriteFields(const Body& body) {
  Json::Value root(Json::objectValue);
  Fields(body, [&root](const char* key, const auto& value) {
    root[key] = value;
    return true;
  });
  return Write(root);
}

// Reads into a fresh record (starting from absent's values) and hands it over
// only when every field was read.
template <typename Body>
bool ReadFields(const std::string& json, Body* body, Body absent = Body{}) {
  Json::Value root;
  if (!Parse(json, &root)) return false;
  if (!Fields(absent, [&root](const char* key, auto& value) { return Get(root, key, &value); }))
    return false;
  *body = std::move(absent);
  return true;
}

}  // namespace

std::string WriteBody(const FileRequest& body) { return WriteFields(body); }
std::string WriteBody(const ConversionRequest& body) { return WriteFields(body); }
std::string WriteBody(const PageCountResponse& body) { return WriteFields(body); }
std::string WriteBody(const PasswordResponse& body) { return WriteFields(body); }
std::string WriteBody(const StatusResponse& body) { return WriteFields(body); }

bool ReadBody(const std::string& json, FileRequest* body) { return ReadFields(json, body); }
bool ReadBody(const std::string& json, ConversionRequest* body) { return ReadFields(json, body); }
bool ReadBody(const std::string& json, PageCountResponse* body) { return ReadFields(json, body); }
bool ReadBody(const std::string& json, PasswordResponse* body) { return ReadFields(json, body); }

bool ReadBody(const std::string& json, StatusResponse* body) {
  // An absent key reads as 0, also for jobStatus.
  StatusResponse absent;
  absent.jobStatus = 0;
  return ReadFields(json, body, absent);
}

}  // namespace protocol
