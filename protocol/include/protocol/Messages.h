#pragma once
// The JSON bodies of the four service operations. Written compact, keys in
// ascending byte order, raw UTF-8, one trailing line feed. A reader accepts only
// a whole text that is one object; absent keys read as "", 0 or false, and a
// key of the wrong JSON type rejects the body.
#include <string>

namespace protocol {

struct FileRequest {  // getCountPage, checkPassword
  std::string filePath;
  std::string passWord;
};

struct ConversionRequest {  // startConvert
  std::string filePath;
  std::string passWord;
  std::string convertRange;
  std::string ocrLang;
  std::string outPath;
  int docType = 0;
  int recMode = 0;
  bool bOCR = false;
  int imageConversionType = 0;
  int imageType = 0;
  std::string filepaths;
  bool bConvertToPDF = false;
};

struct PageCountResponse {
  int countPage = 0;
  int errorCode = 0;
  std::string errorMsg;
};

struct PasswordResponse {
  int errorCode = 0;
  std::string errorMsg;
};

struct StatusResponse {  // getConvertStatus
  int jobStatus = -1;
  int errorCode = 0;
  std::string errorMsg;
  int Progress = 0;
};

std::string WriteBody(const FileRequest& body);
std::string WriteBody(const ConversionRequest& body);
std::string WriteBody(const PageCountResponse& body);
std::string WriteBody(const PasswordResponse& body);
std::string WriteBody(const StatusResponse& body);

// False (and *body unchanged) when the text is not one JSON object or a key has
// the wrong type.
bool ReadBody(const std::string& json, FileRequest* body);
bool ReadBody(const std::string& json, ConversionRequest* body);
bool ReadBody(const std::string& json, PageCountResponse* body);
bool ReadBody(const std::string& json, PasswordResponse* body);
bool ReadBody(const std::string& json, StatusResponse* body);

}  // namespace protocol
