#pragma once
// The records of a conversion job: its options, its one item, the job's data
// and the status table.
#include <map>
#include <string>

struct ConversionOptions {
  int docType = 0;
  std::string ocrLang;
  std::string filepaths;  // images of docType 11, joined with '|'
  bool bOCR = false;
  int imageConversionType = 1;
  int imageType = 3;
  int recMode = -1;
};

struct ConversionItem {
  std::string id;  // decimal text of a pseudo-random number
  std::string filePath;
  std::string passWord;
  std::string convertRange;
  bool bConvertToPDF = false;

  static std::string NewId();
};

struct BasicConversionData {
  virtual ~BasicConversionData() = default;
  std::string outPath;
  int kind = 2;  // 2: no file
};

struct ConversionData : BasicConversionData {
  ConversionData() { kind = 0; }
  ConversionItem item;
};

struct FileStatusTable {
  int state = 0;                       // 0 idle, 1 converting, 2 done
  std::map<std::string, int> results;  // item id -> result code (200 in progress)
};
