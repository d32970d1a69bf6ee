#pragma once
// A zip package (DOCX) assembled from text parts held in memory and files
// on disk, written with libzip in one go. libzip reads the sources only when
// the archive is closed, so the package keeps them until then.
#include <deque>
#include <string>
#include <vector>

namespace PdfSdk::Word {

class ZipPackage {
 public:
  void AddText(const std::string& name, std::string content);
  // Stored without compression (images are compressed already).
  void AddFile(const std::string& name, const std::string& path);
  // Writes path; returns a status code.
  int Write(const std::string& path);

 private:
  struct Part {
    std::string name;
    std::string content;  // for text parts
    std::string file;     // for file parts
  };
  std::deque<Part> parts_;
};

// A private temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Writes data to a new file in the folder; returns its path ("" on failure).
  std::string Store(const std::string& name, const std::vector<unsigned char>& data);

 private:
  std::string path_;
  std::vector<std::string> files_;
};

}  // namespace PdfSdk::Word
