#include "protocol/Messages.h"

#include <json/json.h>

#include <memory>
#include <sstream>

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

// Reads into a fresh record and hands it over only when every field was read.
template <typename Body, typename Fields>
bool ReadInto(const std::string& json, Body* body, Fields fields) {
  Json::Value root;
  if (!Parse(json, &root)) return false;
  Body read{};
  if (!fields(root, read)) return false;
  *body = std::move(read);
  return true;
}

}  // namespace

std::string WriteBody(const FileRequest& body) {
  Json::Value root(Json::objectValue);
  root["filePath"] = body.filePath;
  root["passWord"] = body.passWord;
  return Write(root);
}

std::string WriteBody(const ConversionRequest& body) {
  Json::Value root(Json::objectValue);
  root["filePath"] = body.filePath;
  root["passWord"] = body.passWord;
  root["convertRange"] = body.convertRange;
  root["ocrLang"] = body.ocrLang;
  root["outPath"] = body.outPath;
  root["docType"] = body.docType;
  root["recMode"] = body.recMode;
  root["bOCR"] = body.bOCR;
  root["imageConversionType"] = body.imageConversionType;
  root["imageType"] = body.imageType;
  root["filepaths"] = body.filepaths;
  root["bConvertToPDF"] = body.bConvertToPDF;
  return Write(root);
}

std::string WriteBody(const PageCountResponse& body) {
  Json::Value root(Json::objectValue);
  root["countPage"] = body.countPage;
  root["errorCode"] = body.errorCode;
  root["errorMsg"] = body.errorMsg;
  return Write(root);
}

std::string WriteBody(const PasswordResponse& body) {
  Json::Value root(Json::objectValue);
  root["errorCode"] = body.errorCode;
  root["errorMsg"] = body.errorMsg;
  return Write(root);
}

std::string WriteBody(const StatusResponse& body) {
  Json::Value root(Json::objectValue);
  root["jobStatus"] = body.jobStatus;
  root["errorCode"] = body.errorCode;
  root["errorMsg"] = body.errorMsg;
  root["Progress"] = body.Progress;
  return Write(root);
}

bool ReadBody(const std::string& json, FileRequest* body) {
  return ReadInto(json, body, [](const Json::Value& r, FileRequest& b) {
    return Get(r, "filePath", &b.filePath) && Get(r, "passWord", &b.passWord);
  });
}

bool ReadBody(const std::string& json, ConversionRequest* body) {
  return ReadInto(json, body, [](const Json::Value& r, ConversionRequest& b) {
    return Get(r, "filePath", &b.filePath) && Get(r, "passWord", &b.passWord) &&
           Get(r, "convertRange", &b.convertRange) && Get(r, "ocrLang", &b.ocrLang) &&
           Get(r, "outPath", &b.outPath) && Get(r, "docType", &b.docType) &&
           Get(r, "recMode", &b.recMode) && Get(r, "bOCR", &b.bOCR) &&
           Get(r, "imageConversionType", &b.imageConversionType) &&
           Get(r, "imageType", &b.imageType) && Get(r, "filepaths", &b.filepaths) &&
           Get(r, "bConvertToPDF", &b.bConvertToPDF);
  });
}

bool ReadBody(const std::string& json, PageCountResponse* body) {
  return ReadInto(json, body, [](const Json::Value& r, PageCountResponse& b) {
    return Get(r, "countPage", &b.countPage) && Get(r, "errorCode", &b.errorCode) &&
           Get(r, "errorMsg", &b.errorMsg);
  });
}

bool ReadBody(const std::string& json, PasswordResponse* body) {
  return ReadInto(json, body, [](const Json::Value& r, PasswordResponse& b) {
    return Get(r, "errorCode", &b.errorCode) && Get(r, "errorMsg", &b.errorMsg);
  });
}

bool ReadBody(const std::string& json, StatusResponse* body) {
  return ReadInto(json, body, [](const Json::Value& r, StatusResponse& b) {
    // An absent key reads as 0, also for jobStatus.
    b.jobStatus = 0;
    return Get(r, "jobStatus", &b.jobStatus) && Get(r, "errorCode", &b.errorCode) &&
           Get(r, "errorMsg", &b.errorMsg) && Get(r, "Progress", &b.Progress);
  });
}

}  // namespace protocol
